#include "frontend/SignalWatch.h"

#include <atomic>
#include <cerrno>

namespace orvesta::frontend {
namespace {

std::atomic<bool> interrupted{false};
std::atomic<int> endSignal{0};
// The signal of the last request to end the program took: the program is on its way out, and
// the same signal again means now, whatever holds it up (a sound device that does not let go).
std::atomic<int> taken{0};

extern "C" void OnWatchedSignal(int signal) {
  const bool untaken =
      signal == SIGINT ? interrupted.exchange(true) : endSignal.exchange(signal) != 0;
  if (!untaken && taken.load() != signal) return;
  const int savedErrno = errno;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
  errno = savedErrno;
}

}  // namespace

SignalWatch::SignalWatch() {
  interrupted = false;
  endSignal = 0;
  taken = 0;
  handlers_.emplace(OnWatchedSignal);
}

void SignalWatch::Take(screen::VgaText& vga) {
  if (interrupted.exchange(false)) {
    vga.breakRequested = true;
    taken = SIGINT;
  }
  if (const int signal = endSignal.exchange(0); signal != 0) {
    vga.breakRequested = true;
    vga.endSignal = signal;
    taken = signal;
  }
}

}  // namespace orvesta::frontend
