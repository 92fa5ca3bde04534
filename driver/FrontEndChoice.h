#pragma once
// The front end the command line asks for, opened when the program first shows something:
// a song check that fails ends the program before any window or terminal screen appears.

#include <memory>

#include "driver/CommandLine.h"
#include "screen/FrontEnd.h"

namespace orvesta::driver {

class ChosenFrontEnd final : public screen::FrontEnd {
 public:
  explicit ChosenFrontEnd(FrontEndKind kind) : kind_(kind) {}
  ~ChosenFrontEnd() override;

  void PumpEvents(screen::VgaText& vga) override;
  void Present(const screen::VgaText& vga) override;
  void Idle(std::uint64_t timeoutMicroseconds) override;
  void EmitConsoleLine(std::string_view text, bool isError) override;

 private:
  // Opens the front end on first use; ends the program with a clear message when none opens.
  screen::FrontEnd& Opened();

  FrontEndKind kind_;
  std::unique_ptr<screen::FrontEnd> opened_;
};

}  // namespace orvesta::driver
