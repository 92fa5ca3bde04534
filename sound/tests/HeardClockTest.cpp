// Which sound has been heard, from the counts alone: the device's estimate of the frames
// played and whether it moves, whether a tick is heard, and how long until the next one is.

#include <gtest/gtest.h>

#include "sound/HeardClock.h"

namespace orvesta::sound {
namespace {

TEST(HeardClock, FramesHeardTrailTheCallbacksByTwoBuffersAndStandWhenTheyRunOut) {
  struct Case {
    const char* name;
    CallbackClock clock;
    std::uint64_t expected;
    bool moving;
  };
  constexpr std::int64_t kMs = 1'000'000;
  const Case cases[] = {
      {"first buffer not yet playing", {1024, 1024, 5 * kMs, 0}, 0, false},
      {"second callback, at once", {2048, 1024, 0, 0}, 0, true},
      {"second callback, 10 ms on", {2048, 1024, 10 * kMs, 0}, 441, true},
      {"last frame before the chunk's end", {2048, 1024, 23 * kMs, 0}, 1014, true},
      {"the chunk's end reached: a callback late", {2048, 1024, 24 * kMs, 0}, 1024, false},
      {"never past the chunk playing", {2048, 1024, 500 * kMs, 0}, 1024, false},
      {"many callbacks, at once", {10240, 1024, 0, 0}, 8192, true},
      {"many callbacks, 5 ms on", {10240, 1024, 5 * kMs, 0}, 8192 + 220, true},
      {"never backwards", {10240, 1024, 0, 9000}, 9000, true},
      {"a clock gone back counts as no time", {10240, 1024, -3 * kMs, 0}, 8192, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FramesHeard(c.clock), c.expected) << c.name;
    EXPECT_EQ(FramesHeardMoving(c.clock), c.moving) << c.name;
  }
}

TEST(HeardClock, ATickIsHeardFromItsFirstFrameAndTheRestEndsThere) {
  struct Case {
    std::uint64_t startFrame;
    std::uint64_t framesPlayed;
    bool heard;
    std::uint64_t microseconds;
  };
  const Case cases[] = {
      {0, 0, false, 23},       // one frame to go: 22.7 us, rounded up
      {0, 1, true, 0},         // its first frame played
      {882, 1, false, 20000},  // 882 frames: exactly 20 ms
      {882, 882, false, 23},   // the last frame before it
      {882, 883, true, 0},     //
      {882, 5000, true, 0},    // long heard
      {44100, 0, false, 1000023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.startFrame << " " << c.framesPlayed);
    EXPECT_EQ(IsTickHeard(c.startFrame, c.framesPlayed), c.heard);
    EXPECT_EQ(MicrosecondsUntilHeard(c.startFrame, c.framesPlayed), c.microseconds);
  }
}

}  // namespace
}  // namespace orvesta::sound
