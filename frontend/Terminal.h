#pragma once
// The terminal front end: the emulated text display drawn on an ANSI/VT terminal in 24-bit
// (or 256) colours, and the terminal's keys turned into PC keys. The terminal is taken over
// for the front end's lifetime and given back on every way out (see TerminalGuard).

#include <memory>
#include <optional>
#include <string>

#include "frontend/TerminalGuard.h"
#include "frontend/TerminalInput.h"
#include "frontend/TerminalPainter.h"
#include "screen/FrontEnd.h"
#include "screen/ShownFrame.h"

namespace orvesta::frontend {

struct TerminalOptions {
  TerminalColours colours = TerminalColours::kTrueColour;
  // Ask the terminal whether its palette can be redefined (see TerminalPainter), and draw
  // through palette entries when it answers that it can.
  bool probePalette = true;
  TerminalGuardOptions guard{};
};

// 24-bit colour when COLORTERM announces it ("truecolor" or "24bit"); the 16 colours of the
// Linux console where TERM names it ("linux", "linux-16color"); else the 256 colours nearly
// every other terminal has. Either may be null (the variable is not set).
TerminalColours ColoursFromEnvironment(const char* colorterm, const char* term);

class TerminalFrontEnd final : public screen::FrontEnd {
 public:
  // Takes over the terminal on these descriptors (one terminal, usually 0 and 1).
  TerminalFrontEnd(int inputFd, int outputFd, TerminalOptions options);

  void PumpEvents(screen::VgaText& vga) override;
  void Present(const screen::VgaText& vga) override;
  void Idle(std::uint64_t timeoutMicroseconds) override;
  void EmitConsoleLine(std::string_view text, bool isError) override;
  // Its rows as it last told them, when it is 80 columns wide or more.
  int RowsShowable() override;

 private:
  void ReadInput(screen::VgaText& vga);
  void Deliver(const std::vector<TerminalInputEvent>& events, screen::VgaText& vga);
  void RequestEnd(screen::VgaText& vga, int signal);
  TerminalSize QuerySize(int rowsNeeded);
  void AskForSize(int rowsNeeded, TerminalSize size);

  TerminalGuard guard_;  // first in, last out: the terminal is given back after all else
  int inputFd_;
  int outputFd_;
  bool inputClosed_ = false;
  bool restFoundNothing_ = false;  // the last rest ran out with no input waiting
  TerminalInputDecoder decoder_;
  TerminalPainter painter_;
  screen::ShownFrame shownFrame_{false};
  TerminalSize presentedSize_{};
  // What the terminal last told of its size (asked again only after a resize); unset when it
  // does not tell.
  std::optional<TerminalSize> toldSize_;
  std::string frame_;
  int rowsAskedFor_ = 0;
  // The palette question is out; its answers count until the terminal's device attributes,
  // which every terminal sends, come back after them.
  bool probing_ = false;
};

// The front end on standard input and output, or null with the reason in `whyNot` when they
// are not both terminals.
std::unique_ptr<screen::FrontEnd> OpenTerminalFrontEnd(std::string& whyNot);

}  // namespace orvesta::frontend
