#include "frontend/WindowFrontEnd.h"

#include <algorithm>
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

SDL_Rect LetterboxRect(int outputWidth, int outputHeight) {
  SDL_Rect rect{0, 0, outputWidth, outputHeight};
  if (outputWidth * kAspectHeight > outputHeight * kAspectWidth) {
    rect.w = outputHeight * kAspectWidth / kAspectHeight;
  } else {
    rect.h = outputWidth * kAspectHeight / kAspectWidth;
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
  if (!front->CreateWindowAndRenderer(whyNot)) return nullptr;
  SDL_StartTextInput();
  return front;
}

bool WindowFrontEnd::CreateWindowAndRenderer(std::string& whyNot) {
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
  // No SDL_RENDERER_PRESENTVSYNC, and no vsync through the environment either: presenting
  // must never wait for the display, or the loops that also feed the sound would stall.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    whyNot = std::string("cannot draw into a window: ") + SDL_GetError();
    return false;
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                               Frame::kWidth, Frame::kHeight);
  if (!texture_) {
    whyNot = std::string("cannot create the screen texture: ") + SDL_GetError();
    return false;
  }
  // Nearest-neighbour scaling keeps the character cells sharp at any window size.
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  return true;
}

WindowFrontEnd::~WindowFrontEnd() {
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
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
          SDL_RenderPresent(renderer_);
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
  // The renderer's output size is in real pixels, also on high-DPI displays.
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
    SDL_GetWindowSize(window_, &width, &height);
  }
  return LetterboxRect(width, height);
}

std::uint64_t WindowFrontEnd::DisplayFrameNumber() const {
  const auto elapsed = std::chrono::steady_clock::now() - openedAt_;
  const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  return static_cast<std::uint64_t>(static_cast<double>(micro) * screen::kFramesPerSecond / 1e6);
}

SDL_Texture* WindowFrontEnd::SharpTextureFor(const SDL_Rect& rect) {
  if (sharpUnavailable_) return nullptr;
  const int width = Frame::kWidth * std::max(1, (rect.w + Frame::kWidth - 1) / Frame::kWidth);
  const int height = Frame::kHeight * std::max(1, (rect.h + Frame::kHeight - 1) / Frame::kHeight);
  if (sharp_ && width == sharpWidth_ && height == sharpHeight_) return sharp_;
  if (sharp_) SDL_DestroyTexture(sharp_);
  sharp_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!sharp_) {
    sharpUnavailable_ = true;  // the renderer has no render targets: plain nearest scaling
    return nullptr;
  }
  SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
  sharpWidth_ = width;
  sharpHeight_ = height;
  return sharp_;
}

void WindowFrontEnd::DrawLastFrame() {
  const SDL_Rect rect = ScreenRect();
  SDL_Texture* source = texture_;
  if (SDL_Texture* sharp = SharpTextureFor(rect)) {
    if (SDL_SetRenderTarget(renderer_, sharp) == 0) {
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      source = sharp;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &rect);
}

void WindowFrontEnd::Present(const screen::VgaText& vga) {
  const std::uint64_t frameNumber = DisplayFrameNumber();
  // The window keeps its picture (and redraws it itself on expose and resize), so a frame
  // that would look the same costs nothing.
  if (!shownFrame_.Update(vga, frameNumber) && shown_) return;
  ++framesDrawn_;
  RenderFrame(vga, frameNumber, frame_);
  SDL_UpdateTexture(texture_, nullptr, frame_.rgba.data(), Frame::kWidth * 4);
  if (!shown_) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    shown_ = true;
  }
  DrawLastFrame();
  SDL_RenderPresent(renderer_);
}

std::optional<WindowCapture> WindowFrontEnd::ReadBackScreen() {
  DrawLastFrame();
  WindowCapture capture;
  if (SDL_GetRendererOutputSize(renderer_, &capture.width, &capture.height) != 0) {
    return std::nullopt;
  }
  capture.rgba.resize(static_cast<std::size_t>(capture.width) *
                      static_cast<std::size_t>(capture.height) * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, capture.rgba.data(),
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
