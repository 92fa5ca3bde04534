#include "frontend/WindowFrontEnd.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "frontend/Utf8.h"
#include "frontend/Window.h"
#include "frontend/WindowKeys.h"
#include "screen/TextLayer.h"

namespace orvesta::frontend {
namespace {

// A VGA monitor shows the 720x400 picture with the shape of 640x480: 4:3, pixels taller
// than wide. The window opens at one and a half times that.
constexpr int kAspectWidth = 4, kAspectHeight = 3;
constexpr int kInitialWidth = 960, kInitialHeight = 720;
constexpr int kMinimumWidth = 320, kMinimumHeight = 240;

// The initial size, shrunk to the usable area of the display where that is smaller.
void FitInitialSize(int& width, int& height) {
  width = kInitialWidth;
  height = kInitialHeight;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  const int maxWidth = usable.w * 9 / 10, maxHeight = usable.h * 9 / 10;
  if (width > maxWidth || height > maxHeight) {
    height = std::min(maxHeight, maxWidth * kAspectHeight / kAspectWidth);
    width = height * kAspectWidth / kAspectHeight;
  }
  width = std::max(width, kMinimumWidth);
  height = std::max(height, kMinimumHeight);
}

// A frame taller than 400 lines (a page of more than 50 rows) keeps the shape of its cells: it
// is as much taller than 4:3 as it has more lines.
SDL_Rect LetterboxRect(int outputWidth, int outputHeight, int frameHeight) {
  const int aspectWidth = kAspectWidth * Frame::kHeight;
  const int aspectHeight = kAspectHeight * frameHeight;
  SDL_Rect rect{0, 0, outputWidth, outputHeight};
  if (std::int64_t{outputWidth} * aspectHeight > std::int64_t{outputHeight} * aspectWidth) {
    rect.w = static_cast<int>(std::int64_t{outputHeight} * aspectWidth / aspectHeight);
  } else {
    rect.h = static_cast<int>(std::int64_t{outputWidth} * aspectHeight / aspectWidth);
  }
  rect.x = (outputWidth - rect.w) / 2;
  rect.y = (outputHeight - rect.h) / 2;
  return rect;
}

}  // namespace

namespace {

// SDL falls back on its offscreen or dummy driver when there is no display, and a window
// nobody can see is no front end: those drivers serve only when SDL_VIDEODRIVER names them
// (the tests do). Without any display variable SDL would only probe and print complaints.
std::optional<std::string> DisplayProblem() {
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  if (requested && *requested) return std::nullopt;
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    return "no display for a window: neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  return std::nullopt;
}

bool IsInvisibleDriverNotAskedFor() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  const bool invisible =
      driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
  return invisible && !(requested && SDL_strcasecmp(requested, driver) == 0);
}

}  // namespace

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::Open(std::string& whyNot) {
  if (const auto problem = DisplayProblem()) {
    whyNot = *problem;
    return nullptr;
  }
  std::unique_ptr<WindowFrontEnd> front(new WindowFrontEnd());
  // SIGINT and SIGTERM are told apart by our own watch (signals_), not SDL's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only the video part of SDL is started and stopped here: the sound system runs SDL's
  // audio on its own and must not be shut down with the window.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    whyNot = std::string("no display for a window: ") + SDL_GetError();
    return nullptr;
  }
  front->videoStarted_ = true;
  if (IsInvisibleDriverNotAskedFor()) {
    whyNot = std::string("no display for a window: only SDL's ") + SDL_GetCurrentVideoDriver() +
             " video driver is available";
    return nullptr;
  }
  if (SDL_GetNumVideoDisplays() < 1) {
    whyNot = "no display for a window: the video driver reports no display";
    return nullptr;
  }
  if (!front->CreateTheWindow(whyNot)) return nullptr;
  SDL_StartTextInput();
  return front;
}

bool WindowFrontEnd::CreateTheWindow(std::string& whyNot) {
  int width = 0, height = 0;
  FitInitialSize(width, height);
  window_ =
      SDL_CreateWindow("Orvesta", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    whyNot = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  // The window's own surface is shown without waiting for the display, so presenting never
  // stalls the loops that also feed the sound. SDL would otherwise put it on a GL texture:
  // with a software GL driver that costs many times the drawing itself, and with any driver
  // it loads the GL libraries for a picture that X or Wayland takes as it is. (The
  // environment variable of the same name still decides where it is set.)
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_GetWindowSurface(window_)) {
    whyNot = std::string("cannot draw into a window: ") + SDL_GetError();
    return false;
  }
  return true;
}

WindowFrontEnd::~WindowFrontEnd() {
  if (scaled_) SDL_FreeSurface(scaled_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowFrontEnd::PumpEvents(screen::VgaText& vga) {
  signals_.Take(vga);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:  // the close button
        vga.breakRequested = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) vga.breakRequested = true;
        // A resized or uncovered window is drawn again at once, even while the program
        // presents nothing new.
        if (shown_ && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
          DrawLastFrame();
        }
        break;
      case SDL_KEYDOWN:
        HandleKeyDown(event.key, vga);
        break;
      case SDL_TEXTINPUT:
        HandleTextInput(event.text.text, vga);
        break;
      default:
        break;
    }
  }
}

void WindowFrontEnd::HandleKeyDown(const SDL_KeyboardEvent& event, screen::VgaText& vga) {
  const KeyDownAction action = DecodeKeyDown(event);
  // Text input for a press follows its key-down, before the next key-down.
  swallowText_ = action.swallowText;
  if (action.requestBreak) vga.breakRequested = true;
  if (action.toggleFullScreen) ToggleFullScreen();
  if (action.key) vga.keyboard.push_back(*action.key);
}

void WindowFrontEnd::HandleTextInput(const char* text, screen::VgaText& vga) {
  if (swallowText_) {
    swallowText_ = false;
    return;
  }
  for (const std::uint8_t character : DecodeTextInput(text)) {
    vga.keyboard.push_back(screen::Key{character, 0});
  }
}

void WindowFrontEnd::ToggleFullScreen() {
  const Uint32 mode = IsFullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, mode);
}

bool WindowFrontEnd::IsFullScreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

SDL_Rect WindowFrontEnd::ScreenRect() const {
  int width = 0, height = 0;
  // In real pixels, also on high-DPI displays: the window's surface has this size.
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  return LetterboxRect(width, height, frame_.height);
}

std::uint64_t WindowFrontEnd::DisplayFrameNumber() const {
  const auto elapsed = std::chrono::steady_clock::now() - openedAt_;
  const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  return static_cast<std::uint64_t>(static_cast<double>(micro) * screen::kFramesPerSecond / 1e6);
}

// The window's surface, with the scaled picture sized to its letterbox. The surface is made
// anew by SDL after a resize, so it is asked for every time.
SDL_Surface* WindowFrontEnd::PrepareSurfaces(bool& fresh) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return nullptr;
  fresh = surface != drawnSurface_ || surface->w != drawnWidth_ || surface->h != drawnHeight_;
  const SDL_Rect rect = LetterboxRect(surface->w, surface->h, frame_.height);
  if (!scaled_ || scaled_->w != rect.w || scaled_->h != rect.h ||
      scaler_.SourceHeight() != frame_.height) {
    if (scaled_) SDL_FreeSurface(scaled_);
    scaled_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(rect.w, 1), std::max(rect.h, 1), 32,
                                             SDL_PIXELFORMAT_XRGB8888);
    if (!scaled_) return nullptr;
    scaler_.SetSize(rect.w, rect.h, frame_.height);
    fresh = true;
  }
  return surface;
}

void WindowFrontEnd::CopyToWindow(SDL_Surface* surface, const PixelRect& scaled) {
  if (scaled.width <= 0 || scaled.height <= 0) return;
  const SDL_Rect rect = LetterboxRect(surface->w, surface->h, frame_.height);
  SDL_Rect from{scaled.x, scaled.y, scaled.width, scaled.height};
  SDL_Rect to{rect.x + scaled.x, rect.y + scaled.y, scaled.width, scaled.height};
  updated_.push_back(to);
  SDL_BlitSurface(scaled_, &from, surface, &to);  // a plain copy when the formats agree
}

void WindowFrontEnd::DrawLastFrame() {
  bool fresh = false;
  SDL_Surface* surface = PrepareSurfaces(fresh);
  if (!surface) return;
  drawnSurface_ = surface;
  drawnWidth_ = surface->w;
  drawnHeight_ = surface->h;
  updated_.clear();
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  const PixelRect scaled =
      scaler_.Scale(frame_, {0, 0, Frame::kWidth, frame_.height},
                    static_cast<std::uint32_t*>(scaled_->pixels), scaled_->pitch / 4);
  CopyToWindow(surface, scaled);
  SDL_UpdateWindowSurface(window_);
}

// Only the cells that changed are drawn, scaled and sent to the display: while a song plays
// that is the channel rows and a few values, a fraction of the screen.
void WindowFrontEnd::DrawChangedCells(const screen::VgaText& vga, std::uint64_t frameNumber) {
  for (const screen::ShownFrame::CellSpan& span : shownFrame_.ChangedCells()) {
    RenderCells(vga, frameNumber, span.row, span.firstColumn, span.endColumn, frame_);
  }
  bool fresh = false;
  SDL_Surface* surface = PrepareSurfaces(fresh);
  if (!surface) return;
  // A surface made anew since the last drawing (a resize not yet seen) holds no picture.
  if (fresh) {
    DrawLastFrame();
    return;
  }
  updated_.clear();
  const int cellHeight = CellHeightOf(vga);
  for (const screen::ShownFrame::CellSpan& span : shownFrame_.ChangedCells()) {
    const PixelRect source{span.firstColumn * kCellWidth, span.row * cellHeight,
                           (span.endColumn - span.firstColumn) * kCellWidth, cellHeight};
    CopyToWindow(surface,
                 scaler_.Scale(frame_, source, static_cast<std::uint32_t*>(scaled_->pixels),
                               scaled_->pitch / 4));
  }
  if (!updated_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, updated_.data(), static_cast<int>(updated_.size()));
  }
}

void WindowFrontEnd::Present(const screen::VgaText& vga) {
  const std::uint64_t frameNumber = DisplayFrameNumber();
  // The window keeps its picture (and redraws it itself on expose and resize), so a frame
  // that would look the same costs nothing.
  if (!shownFrame_.Update(vga, frameNumber) && shown_) return;
  ++framesDrawn_;
  if (!shown_) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    shown_ = true;
  }
  if (shownFrame_.EverythingChanged()) {
    const int heightBefore = frame_.height;
    RenderFrame(vga, frameNumber, frame_);
    if (frame_.height != heightBefore) GrowToFrame(heightBefore);
    DrawLastFrame();
  } else {
    DrawChangedCells(vga, frameNumber);
  }
}

void WindowFrontEnd::GrowToFrame(int heightBefore) {
  // A window the user has made full screen or maximised keeps its size; the picture is
  // letterboxed in it. Otherwise the window grows (or shrinks back) with the frame, so the
  // cells stay the size they were, as far as the display has the room.
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (heightBefore == Frame::kHeight) heightBeforeGrowth_ = height;
  // Back to the standard page: the height it had before, even where the display cut the growth.
  if (frame_.height == Frame::kHeight && heightBeforeGrowth_ != 0) {
    if (heightBeforeGrowth_ != height) SDL_SetWindowSize(window_, width, heightBeforeGrowth_);
    heightBeforeGrowth_ = 0;
    return;
  }
  int wanted = static_cast<int>(std::int64_t{height} * frame_.height / heightBefore);
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &usable) == 0) {
    wanted = std::min(wanted, usable.h * 9 / 10);
  }
  wanted = std::max(wanted, kMinimumHeight);
  if (wanted != height) SDL_SetWindowSize(window_, width, wanted);
}

std::optional<WindowCapture> WindowFrontEnd::ReadBackScreen() {
  DrawLastFrame();
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return std::nullopt;
  WindowCapture capture;
  capture.width = surface->w;
  capture.height = surface->h;
  capture.rgba.resize(static_cast<std::size_t>(capture.width) *
                      static_cast<std::size_t>(capture.height) * 4);
  if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                        surface->pitch, SDL_PIXELFORMAT_RGBA32, capture.rgba.data(),
                        capture.width * 4) != 0) {
    return std::nullopt;
  }
  return capture;
}

void WindowFrontEnd::Idle(std::uint64_t timeoutMicroseconds) {
  // Rounded up: waking a little after the deadline costs nothing, waking before it costs a
  // pass that finds nothing to do.
  const auto milliseconds = static_cast<int>(
      std::min<std::uint64_t>((timeoutMicroseconds + 999) / 1000, std::numeric_limits<int>::max()));
  // The event stays queued for PumpEvents.
  SDL_WaitEventTimeout(nullptr, milliseconds);
}

void WindowFrontEnd::EmitConsoleLine(std::string_view text, bool isError) {
  // A window leaves no console behind, so the closing lines go to the standard streams.
  std::FILE* stream = isError ? stderr : stdout;
  const std::string line = Cp437ToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

std::unique_ptr<screen::FrontEnd> OpenWindowFrontEnd(std::string& whyNot) {
  return WindowFrontEnd::Open(whyNot);
}

}  // namespace orvesta::frontend
