#include "frontend/SignalWatch.h"

#include <atomic>
#include <cerrno>

namespace orvesta::frontend {
namespace {

std::atomic<bool> interrupted{false};
std::atomic<int> endSignal{0};

extern "C" void OnWatchedSignal(int signal) {
  const bool untaken =
      signal == SIGINT ? interrupted.exchange(true) : endSignal.exchange(signal) != 0;
  if (!untaken) return;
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
  handlers_.emplace(OnWatchedSignal);
}

void SignalWatch::Take(screen::VgaText& vga) {
  if (interrupted.exchange(false)) vga.breakRequested = true;
  if (const int signal = endSignal.exchange(0); signal != 0) {
    vga.breakRequested = true;
    vga.endSignal = signal;
  }
}

}  // namespace orvesta::frontend
