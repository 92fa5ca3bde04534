#pragma once
// Calls into a library that may never return (an audio back end whose sound server stopped
// answering, stuck in its poll), made with a bound: the call runs on the caller's thread of
// calls and the caller waits for it at most the bound, then goes on without it. The call is
// left to finish whenever it returns, perhaps never; until then no further call is started, so
// calls into the library never overlap and nothing queues up behind one that hangs.

#include <chrono>
#include <functional>
#include <memory>

namespace orvesta::sound::device {

class BoundedCaller {
 public:
  enum class Outcome {
    kAnswered,  // the call returned within the bound
    kGivenUp,   // still running; the caller went on without it
    kRefused,   // an earlier call given up on has not returned yet: this one did not run
  };

  BoundedCaller();
  ~BoundedCaller();
  BoundedCaller(const BoundedCaller&) = delete;
  BoundedCaller& operator=(const BoundedCaller&) = delete;

  // Runs `call` and waits at most `bound` for it. When the caller gives up, `ifGivenUp` runs
  // on the call's thread once `call` returns, to undo what nobody will take any more. What
  // `call` wrote is the caller's to read only after kAnswered.
  Outcome Call(std::function<void()> call, std::function<void()> ifGivenUp,
               std::chrono::milliseconds bound);

  // Waits at most `bound` for a call given up on to return; true when none is running.
  bool WaitUntilFree(std::chrono::milliseconds bound);

 private:
  struct State;
  static void RunCalls(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;  // shared with the thread of calls, which may outlive us
};

}  // namespace orvesta::sound::device
