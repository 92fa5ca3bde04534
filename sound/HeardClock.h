#pragma once
// Which sound the listener has heard, worked out from counts alone, so the rules can be
// tested without a device or a clock.

#include <cstdint>
#include <optional>

namespace orvesta::sound {

// What an audio device that is fed by callbacks knows at a given moment.
struct CallbackClock {
  std::uint64_t framesConsumed = 0;  // handed to the device by all callbacks so far
  std::uint64_t bufferFrames = 0;    // frames one callback fills
  std::int64_t nanosSinceCallback = 0;
  std::uint64_t lastReported = 0;  // the previous answer: the count never goes back
};

// Frames heard: after a callback the chunk just written waits behind the one playing, so the
// count is what was consumed less two buffers, moved on by the time since that callback,
// never past the chunk now playing and never below the previous answer.
std::uint64_t FramesHeard(const CallbackClock& clock);
// Whether FramesHeard moves on with the time until the next callback: not before the first
// buffer plays, nor once the estimate has reached the end of the chunk playing (a callback
// late). While the count stands, the time until a frame is heard cannot be worked out from it.
bool FramesHeardMoving(const CallbackClock& clock);

// A tick has been heard once its first frame has been played.
constexpr bool IsTickHeard(std::uint64_t startFrame, std::uint64_t framesPlayed) {
  return startFrame < framesPlayed;
}

// Microseconds until the tick starting at startFrame is heard at 44100 frames a second,
// rounded up so that a rest of that length never ends before it; 0 once it is heard.
std::uint64_t MicrosecondsUntilHeard(std::uint64_t startFrame, std::uint64_t framesPlayed);

}  // namespace orvesta::sound
