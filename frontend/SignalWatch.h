#pragma once
// Signals from outside for the window, which has no terminal to give back: SIGINT is the
// break key, SIGTERM and SIGHUP ask the program to end (as the terminal front end has them).
// SDL's own handlers would turn SIGINT and SIGTERM alike into its quit event, so the window
// asks SDL for none and watches here. A signal that arrives while the last one is still
// untaken means the program no longer listens, and the same signal again after the program
// took it means it is not ending fast enough: either way it ends as the signal would have
// ended it.
//
// The handlers reach their flags through process-wide atomics, because a handler has no
// other way in; one watch at a time.

#include <optional>

#include "frontend/EndingSignals.h"
#include "screen/VgaText.h"

namespace orvesta::frontend {

class SignalWatch {
 public:
  // Signals ignored by whoever started us (nohup) stay ignored; the previous handlers come
  // back with the watch's end.
  SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // What arrived since the last call, as the break flag (and endSignal) of the display.
  void Take(screen::VgaText& vga);

 private:
  std::optional<EndingSignalHandlers> handlers_;  // put in once the flags are clear
};

}  // namespace orvesta::frontend
