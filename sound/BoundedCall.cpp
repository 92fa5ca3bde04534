/*
 * Runs a call on a detached thread and waits for it no longer than a bound, one call at a time. A
 * mutex decides whether the call returned in time or was given up; if given up, its own thread
 * runs the follow-up later.
 */
#include "sound/BoundedCall.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvesta::sound {

struct BoundedCaller::State {
  std::mutex mutex;
  std::condition_variable returned;
  bool busy = false;  // a call's thread is running
};

namespace {

// One call's fate, guarded by the state's mutex.
struct CallFate {
  bool returned = false;
  bool givenUp = false;
};

}  // namespace

BoundedCaller::BoundedCaller() : state_(std::make_shared<State>()) {}

BoundedCaller::~BoundedCaller() = default;

BoundedCaller::Outcome BoundedCaller::Call(std::function<void()> call,
                                           std::function<void()> ifGivenUp,
                                           std::chrono::milliseconds bound) {
  std::unique_lock lock(state_->mutex);
  if (state_->busy) return Outcome::kRefused;
  auto fate = std::make_shared<CallFate>();
  try {
    // The thread holds its own shares of the state and fate, so it may outlive the BoundedCaller.
    std::thread([state = state_, fate, call = std::move(call), ifGivenUp = std::move(ifGivenUp)] {
      call();
      std::unique_lock threadLock(state->mutex);
      fate->returned = true;
      if (fate->givenUp && ifGivenUp) {
        // Unlocked so that a Call made meanwhile is refused at once instead of blocking; busy
        // stays set until the follow-up ends.
        threadLock.unlock();
        ifGivenUp();
        threadLock.lock();
      }
      state->busy = false;
      state->returned.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return Outcome::kRefused;  // no thread to be had: the call is not made at all
  }
  // The thread cannot clear this too early: the lock is held until wait_for releases it.
  state_->busy = true;
  if (state_->returned.wait_for(lock, bound, [&fate] { return fate->returned; })) {
    return Outcome::kAnswered;
  }
  fate->givenUp = true;
  return Outcome::kGivenUp;
}

bool BoundedCaller::WaitUntilFree(std::chrono::milliseconds bound) {
  std::unique_lock lock(state_->mutex);
  return state_->returned.wait_for(lock, bound, [this] { return !state_->busy; });
}

}  // namespace orvesta::sound
