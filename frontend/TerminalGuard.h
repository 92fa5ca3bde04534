#pragma once
// Takes a terminal over for a full-screen program (raw keyboard, alternate screen, hidden
// cursor, no autowrap) and gives it back as it was on every way out: the destructor, exit(),
// a second unanswered SIGINT, SIGTERM or SIGHUP, the crash signals, and for the time a stop
// from outside lasts. A terminal left in raw mode on the alternate screen looks dead to its
// user, so this matters more than the exit.
//
// Only one guard may handle signals at a time; the signal handlers reach it through one
// process-wide pointer, because a handler has no other way in.

#include <termios.h>

#include <atomic>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

namespace orvesta::frontend {

struct TerminalGuardOptions {
  // Install the signal handlers and the exit hook. Tests that run a guard inside the test
  // process itself leave them alone.
  bool handleSignals = true;
  int errorFd = 2;  // where console lines marked as errors go after the restore
};

class TerminalGuard {
 public:
  TerminalGuard(int inputFd, int outputFd, TerminalGuardOptions options);
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // Gives the terminal back (modes, main screen, cursor, colours), then prints the kept
  // console lines on the normal screen. Later calls do nothing.
  void Restore();

  // A line (code page 437) to print on the normal screen once the terminal is given back.
  void KeepConsoleLine(std::string_view text, bool isError);

  // We asked the terminal to grow to the requested size. When it is given back and still has
  // that size, it is asked back to the original one (from the first request: the size the
  // user had); a terminal the user resized since is left as the user made it.
  void RememberSizeRequest(int originalColumns, int originalRows, int requestedColumns,
                           int requestedRows);

  // Sends `reset` (at most 63 bytes) to the terminal whenever it is given back: the palette
  // entries the program redefined go back to the terminal's own colours.
  void GiveBackPaletteSlots(std::string_view reset);

  // True when a SIGINT arrived since the last call. A second SIGINT while the first has not
  // been taken means the program no longer listens: the handler restores and ends it.
  bool TakeInterrupt();
  // SIGTERM or SIGHUP when one arrived since the last call (0 when none): the program is asked
  // to end. A second one while the first has not been taken ends it as above.
  int TakeEndSignal();

  // After the process was stopped and continued (SIGSTOP or SIGTSTP from outside, then
  // SIGCONT), the shell may have put its own modes on the terminal and shown the main screen:
  // takes the terminal over again and returns true, so the caller draws everything anew.
  bool RetakeIfContinued();

  // True when the terminal may have changed its size since the last call: at the start, after
  // a SIGWINCH or a stop, and on every call when no signal would tell (no handlers, or not our
  // controlling terminal).
  bool TakeResize();

  // Everything a signal handler needs, in memory it can read without locks or allocation.
  struct SignalState {
    int inputFd = -1;
    int outputFd = -1;
    // A descriptor of our own for the terminal whose modes were changed, kept open until the
    // guard goes: the modes go back through it even when standard input was closed or
    // replaced in the meantime.
    int modesFd = -1;
    termios savedModes{};
    bool haveSavedModes = false;
    char sizeSequence[32] = {};
    std::atomic<std::size_t> sizeSequenceLength{0};
    char paletteSequence[64] = {};
    std::atomic<std::size_t> paletteSequenceLength{0};
    std::atomic<int> requestedColumns{0};
    std::atomic<int> requestedRows{0};
    std::atomic<bool> restored{false};
    std::atomic<int> interrupts{0};
    std::atomic<int> endSignal{0};
    std::atomic<bool> continued{false};
    std::atomic<bool> resized{true};
  };

 private:
  void TakeOver();
  void InstallSignalHandlers();
  void RemoveSignalHandlers();

  SignalState state_;
  TerminalGuardOptions options_;
  bool handlersInstalled_ = false;
  bool resizesSignalled_ = false;  // a SIGWINCH handler watches our controlling terminal
  struct PreviousAction {
    int signal;
    struct sigaction action;
  };
  std::vector<PreviousAction> previousActions_;
  struct ConsoleLine {
    std::string text;
    bool isError;
  };
  std::vector<ConsoleLine> consoleLines_;
  bool linesPrinted_ = false;
};

}  // namespace orvesta::frontend
