#pragma once
// A handler for the signals that end the program from outside (SIGINT, SIGTERM, SIGHUP), put
// in for as long as the object lives; the previous handlers come back after. A signal that
// whoever started us ignores (nohup) stays ignored. Header-only, so the driver's part-file
// cleanup and the window's signal watch share it without a library between them.

#include <csignal>
#include <cstddef>

namespace orvesta::frontend {

class EndingSignalHandlers {
 public:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  static constexpr std::size_t kCount = sizeof kSignals / sizeof kSignals[0];

  // `keepPrevious`, when given (kCount entries, in kSignals' order), gets each signal's
  // previous action before the handler goes in, for a handler that ends the program the way
  // the signal would have.
  explicit EndingSignalHandlers(void (*handler)(int), struct sigaction* keepPrevious = nullptr) {
    for (std::size_t i = 0; i < kCount; ++i) {
      sigaction(kSignals[i], nullptr, &previous_[i]);
      if (keepPrevious != nullptr) keepPrevious[i] = previous_[i];
      if (previous_[i].sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = handler;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      installed_[i] = sigaction(kSignals[i], &action, nullptr) == 0;
    }
  }
  ~EndingSignalHandlers() {
    for (std::size_t i = 0; i < kCount; ++i) {
      if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
    }
  }
  EndingSignalHandlers(const EndingSignalHandlers&) = delete;
  EndingSignalHandlers& operator=(const EndingSignalHandlers&) = delete;

  // The place of `signal` in kSignals.
  static constexpr std::size_t IndexOf(int signal) {
    return signal == SIGINT ? 0 : signal == SIGTERM ? 1 : 2;
  }

 private:
  struct sigaction previous_[kCount] = {};
  bool installed_[kCount] = {};
};

}  // namespace orvesta::frontend
