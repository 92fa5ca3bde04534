#include "frontend/TerminalGuard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "frontend/Utf8.h"

namespace orvesta::frontend {
namespace {

// Alternate screen, cursor off, autowrap off (so the bottom-right cell never scrolls the
// screen), colours reset, screen cleared.
constexpr std::string_view kEnterSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J\x1b[H";
// CAN first: a death in the middle of a frame may have left half an escape sequence, which
// CAN cancels, so the rest is read as meant. The main screen comes last.
constexpr std::string_view kLeaveSequence = "\x18\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h";
constexpr std::string_view kMainScreen = "\x1b[?1049l";

// The signals that end the program at once: the crashes, and the quit key sent from outside.
// SIGTERM and SIGHUP are handed to the program instead (TakeEndSignal), so that it stops the
// sound and ends as it does for the break key.
constexpr int kEndingSignals[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

std::atomic<TerminalGuard::SignalState*> activeSignalState{nullptr};
std::atomic<TerminalGuard*> activeGuard{nullptr};

// Async-signal-safe: write() and poll() only.
void WriteAll(int fd, const char* data, std::size_t length) {
  int stalls = 0;
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN && stalls++ < 50) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 20);
    } else {
      return;  // the terminal is gone or stuck: nothing more to be done for it
    }
  }
}

void WriteAll(int fd, std::string_view text) {
  WriteAll(fd, text.data(), text.size());
}

// Async-signal-safe; runs once per take-over of the terminal, whoever gets there first.
void RestoreModes(TerminalGuard::SignalState& state) {
  if (state.restored.exchange(true)) return;
  WriteAll(state.outputFd, kLeaveSequence);
  if (const std::size_t length = state.paletteSequenceLength.load(); length != 0) {
    WriteAll(state.outputFd, state.paletteSequence, length);
  }
  if (const std::size_t length = state.sizeSequenceLength.load(); length != 0) {
    winsize size{};
    if (ioctl(state.outputFd, TIOCGWINSZ, &size) == 0 &&
        size.ws_col == state.requestedColumns.load() && size.ws_row == state.requestedRows.load()) {
      WriteAll(state.outputFd, state.sizeSequence, length);
    }
  }
  WriteAll(state.outputFd, kMainScreen);
  if (state.haveSavedModes) tcsetattr(state.modesFd, TCSANOW, &state.savedModes);
}

void ResetToDefault(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

extern "C" void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  if (TerminalGuard::SignalState* state = activeSignalState.load()) RestoreModes(*state);
  // End the way the signal would have ended us without the handler, so the parent sees it.
  ResetToDefault(signal);
  raise(signal);
  errno = savedErrno;
}

// SIGINT, SIGTERM and SIGHUP are noted for the program to take. One that arrives while the
// last is still untaken means the program no longer listens: the terminal is given back and
// the signal ends us as it would have without the handler.
extern "C" void OnEndRequest(int signal) {
  TerminalGuard::SignalState* state = activeSignalState.load();
  if (state == nullptr) return;
  const bool untaken = signal == SIGINT ? state->interrupts.fetch_add(1) > 0
                                        : state->endSignal.exchange(signal) != 0;
  if (!untaken) return;
  const int savedErrno = errno;
  RestoreModes(*state);
  ResetToDefault(signal);
  raise(signal);
  errno = savedErrno;
}

// A stop from outside: the terminal is given back while we are stopped, and taken again
// once we continue (RetakeIfContinued).
extern "C" void OnStop(int) {
  const int savedErrno = errno;
  if (TerminalGuard::SignalState* state = activeSignalState.load()) RestoreModes(*state);
  raise(SIGSTOP);
  errno = savedErrno;
}

extern "C" void OnContinue(int) {
  if (TerminalGuard::SignalState* state = activeSignalState.load()) state->continued.store(true);
}

// Notes the resize, and ends a rest early, so a resized terminal is drawn anew at once.
extern "C" void OnResize(int) {
  if (TerminalGuard::SignalState* state = activeSignalState.load()) state->resized.store(true);
}

extern "C" void RestoreAtExit() {
  if (TerminalGuard* guard = activeGuard.load()) guard->Restore();
}

termios RawModes(termios modes) {
  modes.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // ISIG off: Ctrl-C arrives as a byte and becomes the break key, Ctrl-Z and Ctrl-\ are keys.
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  // Reads return at once with whatever is there, so polling for keys never blocks.
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// The terminal opened anew by its name, so the descriptor does not share the fate of the one
// we were given; a copy of that one where the terminal has no name to open.
int OpenModesDescriptor(int inputFd) {
  if (const char* name = ttyname(inputFd)) {
    const int fd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) return fd;
  }
  return fcntl(inputFd, F_DUPFD_CLOEXEC, 3);
}

}  // namespace

TerminalGuard::TerminalGuard(int inputFd, int outputFd, TerminalGuardOptions options)
    : options_(options) {
  state_.inputFd = inputFd;
  state_.outputFd = outputFd;
  state_.haveSavedModes = tcgetattr(inputFd, &state_.savedModes) == 0;
  if (state_.haveSavedModes) state_.modesFd = OpenModesDescriptor(inputFd);
  state_.haveSavedModes = state_.modesFd >= 0;
  // Handlers first: a signal from here on finds a guard that knows how to undo everything.
  if (options_.handleSignals) InstallSignalHandlers();
  TakeOver();
}

void TerminalGuard::TakeOver() {
  if (state_.haveSavedModes) {
    const termios raw = RawModes(state_.savedModes);
    tcsetattr(state_.modesFd, TCSANOW, &raw);
  }
  WriteAll(state_.outputFd, kEnterSequence);
}

TerminalGuard::~TerminalGuard() {
  Restore();
  RemoveSignalHandlers();
  if (state_.modesFd >= 0) close(state_.modesFd);
}

void TerminalGuard::Restore() {
  RestoreModes(state_);
  if (linesPrinted_) return;
  linesPrinted_ = true;
  for (const ConsoleLine& line : consoleLines_) {
    WriteAll(line.isError ? options_.errorFd : state_.outputFd, Cp437ToUtf8(line.text) + "\n");
  }
  consoleLines_.clear();
}

void TerminalGuard::KeepConsoleLine(std::string_view text, bool isError) {
  consoleLines_.push_back({std::string(text), isError});
  // Already given back (the program goes on after a restore): the line can go out now.
  if (linesPrinted_) {
    linesPrinted_ = false;
    Restore();
  }
}

void TerminalGuard::RememberSizeRequest(int originalColumns, int originalRows, int requestedColumns,
                                        int requestedRows) {
  state_.requestedColumns.store(requestedColumns);
  state_.requestedRows.store(requestedRows);
  if (state_.sizeSequenceLength.load() != 0 || originalColumns <= 0 || originalRows <= 0) return;
  const int length = std::snprintf(state_.sizeSequence, sizeof state_.sizeSequence, "\x1b[8;%d;%dt",
                                   originalRows, originalColumns);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof state_.sizeSequence) {
    state_.sizeSequenceLength.store(static_cast<std::size_t>(length));
  }
}

void TerminalGuard::GiveBackPaletteSlots(std::string_view reset) {
  if (reset.size() >= sizeof state_.paletteSequence) return;
  std::memcpy(state_.paletteSequence, reset.data(), reset.size());
  state_.paletteSequenceLength.store(reset.size());
}

bool TerminalGuard::TakeInterrupt() {
  return state_.interrupts.exchange(0) > 0;
}

int TerminalGuard::TakeEndSignal() {
  return state_.endSignal.exchange(0);
}

bool TerminalGuard::TakeResize() {
  return state_.resized.exchange(false) || !resizesSignalled_;
}

bool TerminalGuard::RetakeIfContinued() {
  if (!state_.continued.load() || linesPrinted_) return false;
  // Continued in the background: changing the modes now would stop us again (SIGTTOU). The
  // terminal is taken when we are in the foreground; one that is not our controlling
  // terminal has no foreground to wait for.
  const pid_t foreground = tcgetpgrp(state_.modesFd);
  if (foreground != -1 && foreground != getpgrp()) return false;
  state_.continued.store(false);
  state_.restored.store(false);  // a signal from here on gives the terminal back again
  state_.resized.store(true);    // it may have been resized while we were stopped
  TakeOver();
  return true;
}

void TerminalGuard::InstallSignalHandlers() {
  activeSignalState.store(&state_);
  activeGuard.store(this);
  static std::once_flag exitHook;
  std::call_once(exitHook, [] { std::atexit(RestoreAtExit); });

  const auto install = [this](int signal, void (*handler)(int), int flags) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (previous.sa_handler == SIG_IGN && signal != SIGSEGV && signal != SIGBUS &&
        signal != SIGFPE && signal != SIGILL && signal != SIGABRT) {
      return;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
    previousActions_.push_back({signal, previous});
  };
  for (int signal : kEndingSignals) install(signal, OnEndingSignal, SA_RESETHAND);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) install(signal, OnEndRequest, SA_RESTART);
  install(SIGTSTP, OnStop, SA_RESTART);
  install(SIGCONT, OnContinue, SA_RESTART);
  install(SIGWINCH, OnResize, SA_RESTART);
  // The kernel sends SIGWINCH only for our controlling terminal; any other is asked each time.
  resizesSignalled_ = tcgetpgrp(state_.outputFd) != -1;
  handlersInstalled_ = true;
}

void TerminalGuard::RemoveSignalHandlers() {
  if (!handlersInstalled_) return;
  for (const PreviousAction& previous : previousActions_) {
    sigaction(previous.signal, &previous.action, nullptr);
  }
  previousActions_.clear();
  resizesSignalled_ = false;
  TerminalGuard* self = this;
  activeGuard.compare_exchange_strong(self, nullptr);
  SignalState* state = &state_;
  activeSignalState.compare_exchange_strong(state, nullptr);
  handlersInstalled_ = false;
}

}  // namespace orvesta::frontend
