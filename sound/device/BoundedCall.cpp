#include "sound/device/BoundedCall.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvesta::sound::device {
namespace {

// One call's fate, guarded by the state's mutex.
struct CallFate {
  bool returned = false;
  bool givenUp = false;
};

}  // namespace

// The calls run one at a time on one thread that lives as long as the caller (or as long as a
// call given up on hangs): libraries that keep memory per calling thread (SDL's error text,
// PulseAudio's record of a foreign thread) keep it once, not once per call.
struct BoundedCaller::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::function<void()> call;  // waiting for the thread to take it
  std::function<void()> ifGivenUp;
  std::shared_ptr<CallFate> fate;
  bool busy = false;  // a call is waiting or running
  bool threadRunning = false;
  bool closing = false;  // the caller has gone: the thread ends once it is idle
};

BoundedCaller::BoundedCaller() : state_(std::make_shared<State>()) {}

BoundedCaller::~BoundedCaller() {
  const std::lock_guard lock(state_->mutex);
  state_->closing = true;
  state_->changed.notify_all();
}

BoundedCaller::Outcome BoundedCaller::Call(std::function<void()> call,
                                           std::function<void()> ifGivenUp,
                                           std::chrono::milliseconds bound) {
  std::unique_lock lock(state_->mutex);
  if (state_->busy) return Outcome::kRefused;
  if (!state_->threadRunning) {
    try {
      std::thread([state = state_] { RunCalls(state); }).detach();
    } catch (const std::system_error&) {
      return Outcome::kRefused;  // no thread to be had: the call is not made at all
    }
    state_->threadRunning = true;
  }
  auto fate = std::make_shared<CallFate>();
  state_->call = std::move(call);
  state_->ifGivenUp = std::move(ifGivenUp);
  state_->fate = fate;
  state_->busy = true;
  state_->changed.notify_all();
  if (state_->changed.wait_for(lock, bound, [&fate] { return fate->returned; })) {
    return Outcome::kAnswered;
  }
  fate->givenUp = true;
  return Outcome::kGivenUp;
}

bool BoundedCaller::WaitUntilFree(std::chrono::milliseconds bound) {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, bound, [this] { return !state_->busy; });
}

void BoundedCaller::RunCalls(const std::shared_ptr<State>& state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->changed.wait(lock, [&state] { return state->call || state->closing; });
    if (!state->call) break;  // closing, and nothing left to run
    const std::function<void()> call = std::move(state->call);
    const std::function<void()> ifGivenUp = std::move(state->ifGivenUp);
    const std::shared_ptr<CallFate> fate = std::move(state->fate);
    state->call = nullptr;
    state->ifGivenUp = nullptr;
    lock.unlock();
    call();
    lock.lock();
    fate->returned = true;
    if (fate->givenUp && ifGivenUp) {
      lock.unlock();
      ifGivenUp();
      lock.lock();
    }
    state->busy = false;
    state->changed.notify_all();
  }
  state->threadRunning = false;
}

}  // namespace orvesta::sound::device
