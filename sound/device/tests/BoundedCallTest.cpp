// Calls made with a bound, against a fake device call that never answers until the test lets
// it: the caller goes on without it, refuses further calls while it hangs, and the late call
// undoes what it did once it returns.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "sound/device/BoundedCall.h"

namespace orvesta::sound::device {
namespace {

using Outcome = BoundedCaller::Outcome;
using std::chrono::milliseconds;

// The bound for calls that return at once: far longer than any answer takes, so the outcome
// never depends on the machine's load.
constexpr milliseconds kAmpleBound{60'000};

TEST(BoundedCallTest, AnAnsweringCallReturnsWhatItDid) {
  BoundedCaller caller;
  int opened = 0;
  EXPECT_EQ(caller.Call([&opened] { opened = 7; }, {}, kAmpleBound), Outcome::kAnswered);
  EXPECT_EQ(opened, 7);
  EXPECT_EQ(caller.Call([&opened] { ++opened; }, {}, kAmpleBound), Outcome::kAnswered);
  EXPECT_EQ(opened, 8);
}

TEST(BoundedCallTest, ACallThatNeverAnswersIsGivenUpAndHoldsBackTheNext) {
  BoundedCaller caller;
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  std::promise<void> undone;
  std::atomic<bool> nextRan{false};

  // The fake device's open hangs until the test answers for it.
  EXPECT_EQ(caller.Call([answered] { answered.wait(); }, [&undone] { undone.set_value(); },
                        milliseconds{1}),
            Outcome::kGivenUp);
  EXPECT_EQ(caller.Call([&nextRan] { nextRan = true; }, {}, kAmpleBound), Outcome::kRefused)
      << "nothing queues up behind a call that hangs";
  EXPECT_FALSE(caller.WaitUntilFree(milliseconds{1}));

  answer.set_value();
  undone.get_future().wait();  // the late answer was undone on the call's thread
  EXPECT_TRUE(caller.WaitUntilFree(kAmpleBound));
  EXPECT_FALSE(nextRan) << "a refused call never runs";
  EXPECT_EQ(caller.Call([&nextRan] { nextRan = true; }, {}, kAmpleBound), Outcome::kAnswered);
  EXPECT_TRUE(nextRan);
}

TEST(BoundedCallTest, ACallerGoneBeforeTheLateAnswerLeavesTheCallSafe) {
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  std::promise<void> undone;
  {
    BoundedCaller caller;
    EXPECT_EQ(caller.Call([answered] { answered.wait(); }, [&undone] { undone.set_value(); },
                          milliseconds{0}),
              Outcome::kGivenUp);
  }
  answer.set_value();
  undone.get_future().wait();
}

}  // namespace
}  // namespace orvesta::sound::device
