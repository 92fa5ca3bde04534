/*
 * Puts off opening a window or terminal until it is first needed. PumpEvents, Present and Idle go
 * through Opened(), which opens the front end once, keeps it for later calls, and ends the program
 * when none can be had.
 */
#include "driver/FrontEndChoice.h"

#include <cstdio>
#include <string>

#include "driver/ProgramExit.h"
#include "frontend/Terminal.h"
#include "frontend/Utf8.h"
#include "frontend/VisibleText.h"
#include "frontend/Window.h"

namespace orvesta::driver {
namespace {

std::unique_ptr<screen::FrontEnd> OpenFrontEnd(FrontEndKind kind, std::string& whyNot) {
  std::string windowProblem;
  std::string terminalProblem;
  std::unique_ptr<screen::FrontEnd> frontEnd;
  if (kind != FrontEndKind::kTerminal) {
    frontEnd = frontend::OpenWindowFrontEnd(windowProblem);
    // An explicit --window stops here even on failure; only the automatic choice goes on to try
    // the terminal.
    if (frontEnd || kind == FrontEndKind::kWindow) {
      whyNot = "cannot open a window: " + windowProblem;
      return frontEnd;
    }
  }
  frontEnd = frontend::OpenTerminalFrontEnd(terminalProblem);
  if (kind == FrontEndKind::kTerminal) {
    whyNot = "cannot use this terminal: " + terminalProblem;
  } else {
    // `whyNot` is filled in on success too, so it means something only when the returned pointer
    // is null.
    whyNot = "no display to run on: no window (" + windowProblem + ") and no terminal (" +
             terminalProblem + ")";
  }
  return frontEnd;
}

}  // namespace

ChosenFrontEnd::~ChosenFrontEnd() = default;

screen::FrontEnd& ChosenFrontEnd::Opened() {
  if (!opened_) {
    std::string whyNot;
    opened_ = OpenFrontEnd(kind_, whyNot);
    if (!opened_) {
      // The reasons hold library texts and environment values (a display name, TERM).
      std::fprintf(stderr, "orvesta: %s\n", frontend::VisibleText(whyNot).c_str());
      throw ProgramExit{kExitFailure};
    }
  }
  return *opened_;
}

void ChosenFrontEnd::PumpEvents(screen::VgaText& vga) {
  Opened().PumpEvents(vga);
}
void ChosenFrontEnd::Present(const screen::VgaText& vga) {
  Opened().Present(vga);
}
void ChosenFrontEnd::Idle(std::uint64_t timeoutMicroseconds) {
  Opened().Idle(timeoutMicroseconds);
}

void ChosenFrontEnd::EmitConsoleLine(std::string_view text, bool isError) {
  // Opened() is avoided here, since it would open a front end just to print a line, or throw if
  // none opens.
  if (opened_) {
    opened_->EmitConsoleLine(text, isError);
    return;
  }
  // Nothing has been shown yet (a failed song check): the line goes straight to the console.
  const std::string line = frontend::Cp437ToUtf8(text) + "\n";
  std::fputs(line.c_str(), isError ? stderr : stdout);
}

}  // namespace orvesta::driver
