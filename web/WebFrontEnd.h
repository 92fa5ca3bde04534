#pragma once
// The page as a front end: the rendered screen drawn into the page's canvas (only what
// changed), the browser's keys as the PC BIOS delivers them, the console lines under the
// screen. Resting hands the browser its turn.

#include <chrono>
#include <cstdint>

#include "frontend/Renderer.h"
#include "screen/FrontEnd.h"
#include "screen/ShownFrame.h"
#include "web/WebAudioDevice.h"

namespace orvesta::web {

class WebFrontEnd final : public screen::FrontEnd {
 public:
  explicit WebFrontEnd(SoundFeed& sound) : sound_(sound) {}

  void PumpEvents(screen::VgaText& vga) override;
  void Present(const screen::VgaText& vga) override;
  void Idle(std::uint64_t timeoutMicroseconds) override;
  void EmitConsoleLine(std::string_view text, bool isError) override;

  // The listener gave the page something else to play: the program is asked to end.
  bool NewChoiceArrived() const { return newChoice_; }

 private:
  std::uint64_t DisplayFrameNumber() const;

  SoundFeed& sound_;
  screen::ShownFrame shownFrame_{true};
  frontend::Frame frame_;
  bool drawn_ = false;
  bool newChoice_ = false;
  int quietRests_ = 0;  // the longest rests in a row with nothing drawn
  std::chrono::steady_clock::time_point openedAt_ = std::chrono::steady_clock::now();
};

}  // namespace orvesta::web
