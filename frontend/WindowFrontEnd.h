#pragma once
// The window front end itself. Window.h is what the program uses; this class is open to the
// tests, which read back what the window shows.

#include <SDL.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/Renderer.h"
#include "frontend/SharpScaler.h"
#include "frontend/SignalWatch.h"
#include "screen/FrontEnd.h"
#include "screen/ShownFrame.h"

namespace orvesta::frontend {

// Pixels read back from the window, in its drawable's size.
struct WindowCapture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  Rgba Pixel(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) *
                           4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  }
};

class WindowFrontEnd final : public screen::FrontEnd {
 public:
  // Null and a reason when SDL's video or the window and its renderer cannot be set up.
  static std::unique_ptr<WindowFrontEnd> Open(std::string& whyNot);
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  void PumpEvents(screen::VgaText& vga) override;
  void Present(const screen::VgaText& vga) override;
  void Idle(std::uint64_t timeoutMicroseconds) override;
  void EmitConsoleLine(std::string_view text, bool isError) override;
  // A window takes any page: it grows with a taller one, or letterboxes it.
  int RowsShowable() override { return screen::kTextMemoryRows; }

  bool IsShown() const { return shown_; }
  bool IsFullScreen() const;
  // The rectangle of the window's drawable (in pixels) the 720x400 frame (or a taller one) is
  // scaled into.
  SDL_Rect ScreenRect() const;
  // Frames rendered and presented; an unchanged frame is neither.
  int FramesDrawn() const { return framesDrawn_; }
  // The last frame handed to the window, as rendered.
  const Frame& LastFrame() const { return frame_; }
  SDL_Window* Window() const { return window_; }
  // Draws the last frame again and reads the window's pixels back (for tests; slow).
  std::optional<WindowCapture> ReadBackScreen();

 private:
  WindowFrontEnd() = default;
  bool CreateTheWindow(std::string& whyNot);
  void HandleKeyDown(const SDL_KeyboardEvent& event, screen::VgaText& vga);
  void HandleTextInput(const char* text, screen::VgaText& vga);
  void ToggleFullScreen();
  void GrowToFrame(int heightBefore);
  void DrawLastFrame();
  void DrawChangedCells(const screen::VgaText& vga, std::uint64_t frameNumber);
  SDL_Surface* PrepareSurfaces(bool& fresh);
  void CopyToWindow(SDL_Surface* surface, const PixelRect& scaled);
  std::uint64_t DisplayFrameNumber() const;

  SignalWatch signals_;  // before SDL starts, which is told to leave the signals to it
  SDL_Window* window_ = nullptr;
  // The picture scaled to the letterbox, kept so only what changed is scaled again; copied
  // into the window's own surface (no GL: a software GL driver costs far more than it saves).
  SDL_Surface* scaled_ = nullptr;
  SharpScaler scaler_;
  std::vector<SDL_Rect> updated_;
  // The window surface the picture was last drawn into in full, and its size.
  SDL_Surface* drawnSurface_ = nullptr;
  int drawnWidth_ = 0;
  int drawnHeight_ = 0;
  bool videoStarted_ = false;
  bool shown_ = false;
  bool swallowText_ = false;
  std::chrono::steady_clock::time_point openedAt_ = std::chrono::steady_clock::now();
  Frame frame_;
  screen::ShownFrame shownFrame_{true};
  int framesDrawn_ = 0;
  // The window's height before a taller page grew it, 0 while it shows a standard one.
  int heightBeforeGrowth_ = 0;
};

}  // namespace orvesta::frontend
