/*
 * Estimates from frame counts and the time since the last callback how much has been heard, and
 * how long until a given frame is.
 */
#include "sound/HeardClock.h"

#include <algorithm>

#include "sound/device/AudioDevice.h"

namespace orvesta::sound {

std::uint64_t FramesHeard(const CallbackClock& clock) {
  const std::uint64_t consumed = clock.framesConsumed;
  const std::uint64_t buffer = clock.bufferFrames;
  if (consumed <= buffer) {
    return clock.lastReported;
  }
  const auto since =
      static_cast<std::uint64_t>(std::max<std::int64_t>(0, clock.nanosSinceCallback));
  const std::uint64_t moved =
      std::min<std::uint64_t>(buffer, since * kSampleRate / 1'000'000'000ULL);
  // With 3000 consumed and buffers of 1000, 10 ms after the callback gives 1000 + 441 = 1441, and
  // the limit is 2000.
  const std::uint64_t base = consumed >= 2 * buffer ? consumed - 2 * buffer : 0;
  const std::uint64_t estimate = std::min(base + moved, consumed - buffer);
  return std::max(clock.lastReported, estimate);
}

bool FramesHeardMoving(const CallbackClock& clock) {
  if (clock.framesConsumed <= clock.bufferFrames) {
    return false;
  }
  const auto since =
      static_cast<std::uint64_t>(std::max<std::int64_t>(0, clock.nanosSinceCallback));
  return since * kSampleRate / 1'000'000'000ULL < clock.bufferFrames;
}

std::uint64_t MicrosecondsUntilHeard(std::uint64_t startFrame, std::uint64_t framesPlayed) {
  if (IsTickHeard(startFrame, framesPlayed)) {
    return 0;
  }
  // The frame itself must have played, hence the + 1: start 100 with 100 played leaves one frame,
  // rounded up to 23 microseconds.
  const std::uint64_t frames = startFrame + 1 - framesPlayed;
  return (frames * 1'000'000ULL + kSampleRate - 1) / kSampleRate;
}

}  // namespace orvesta::sound
