#include "frontend/SignalWatch.h"

#include <atomic>
#include <cerrno>

namespace orvesta::frontend {
namespace {

std::atomic<bool> interrupted{false};
std::atomic<int> endSignal{0};
// The program has taken a request to end: it is on its way out, and one more request means
// now, whatever holds it up (a sound device that does not let go).
std::atomic<bool> ending{false};

extern "C" void OnWatchedSignal(int signal) {
  const bool untaken =
      signal == SIGINT ? interrupted.exchange(true) : endSignal.exchange(signal) != 0;
  if (!untaken && !ending.load()) return;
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
  ending = false;
  for (int i = 0; i < 3; ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnWatchedSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

SignalWatch::~SignalWatch() {
  for (int i = 0; i < 3; ++i) {
    if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
  }
}

void SignalWatch::Take(screen::VgaText& vga) {
  if (interrupted.exchange(false)) {
    vga.breakRequested = true;
    ending = true;
  }
  if (const int signal = endSignal.exchange(0); signal != 0) {
    vga.breakRequested = true;
    vga.endSignal = signal;
    ending = true;
  }
}

}  // namespace orvesta::frontend
