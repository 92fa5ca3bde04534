#pragma once
// The front end of the tests: shows nothing, takes its keys from a script and counts the
// frames presented. Each frame can be kept as a copy of the state for later checks.

#include <functional>
#include <string>
#include <vector>

#include "screen/FrontEnd.h"

namespace orvesta::frontend {

struct ConsoleLine {
  std::string text;
  bool isError = false;
};

class HeadlessFrontEnd final : public screen::FrontEnd {
 public:
  // Keys handed to the keyboard buffer at the next PumpEvents, in order.
  void PushKey(std::uint8_t character, std::uint8_t scanCode = 0);
  void PushExtendedKey(std::uint8_t scanCode) { PushKey(0, scanCode); }
  void PushText(std::string_view characters);

  // Keys handed over only once `frames` frames have been presented: a script over time.
  void PushKeyAfterFrames(int frames, std::uint8_t character, std::uint8_t scanCode = 0);
  void RequestBreakAfterFrames(int frames);
  // The end asked for from outside (SIGTERM, SIGHUP) as the terminal and window report it.
  void RequestEndAfterFrames(int frames, int signal);

  // Called after every presented frame with the state as shown; tests record what they need.
  std::function<void(const screen::VgaText&)> onPresent;

  // The rows it says it can show; as a display of the standard 50 unless a test says more.
  int rowsShowable = kStandardRows;

  void PumpEvents(screen::VgaText& vga) override;
  void Present(const screen::VgaText& vga) override;
  void Idle(std::uint64_t timeoutMicroseconds) override;
  void EmitConsoleLine(std::string_view text, bool isError) override;
  int RowsShowable() override { return rowsShowable; }

  int FramesPresented() const { return framesPresented_; }
  int IdleCalls() const { return idleCalls_; }
  // How long the last Idle was allowed to rest.
  std::uint64_t LastIdleTimeout() const { return lastIdleTimeout_; }
  const std::vector<ConsoleLine>& ConsoleLines() const { return consoleLines_; }
  // Called on every Idle; a test moves its clock (and a hand-advanced audio device) here, so
  // polling loops see time pass. Nothing else moves time: a test never waits on the wall clock.
  std::function<void()> onIdle;

 private:
  struct TimedKey {
    int frame;
    screen::Key key;
    bool isBreak;
    int endSignal = 0;
  };
  std::vector<TimedKey> script_;
  std::vector<ConsoleLine> consoleLines_;
  int framesPresented_ = 0;
  int idleCalls_ = 0;
  std::uint64_t lastIdleTimeout_ = 0;
};

}  // namespace orvesta::frontend
