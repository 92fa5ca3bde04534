#pragma once
// The sound the player makes, as every device, file and test receives it: its rate, its
// channels, and how long a tick of the song lasts in it.

#include <cstdint>

namespace orvesta::sound {

inline constexpr int kSampleRate = 44100;
inline constexpr int kOutputChannels = 2;  // signed 16-bit stereo, left first

// The slowest tempo a tick is timed at; the rules play no tempo below it.
inline constexpr int kSlowestTempo = 32;

// Frames of one tick at this tempo: 2.5 / tempo seconds, in whole frames as the reference
// players count them (the fraction is dropped, not carried: a song at tempo 128 ends 0.04 %
// early, as theirs do).
constexpr int TickFrames(int tempo) {
  return kSampleRate * 5 / (2 * (tempo < kSlowestTempo ? kSlowestTempo : tempo));
}

// Room for the longest tick, at the slowest tempo, in stereo frames.
inline constexpr int kMaxTickFrames = TickFrames(kSlowestTempo) + 1;

// One tick at this tempo in whole microseconds, the fraction dropped: what a wait for the next
// tick is bounded by where no device says when a tick is heard.
constexpr std::uint64_t TickMicroseconds(int tempo) {
  return 2'500'000 / static_cast<std::uint64_t>(tempo < kSlowestTempo ? kSlowestTempo : tempo);
}

}  // namespace orvesta::sound
