#pragma once
// The waveforms of vibrato and tremolo: 64 steps a cycle, amplitude 255.

#include <cstdint>

namespace orvesta::sound::st3 {

enum class Waveform : std::uint8_t { kSine = 0, kRampDown = 1, kSquare = 2, kRandom = 3 };

// The value at step 0..63. The random waveform reads the sine at a position that jumps on by
// the song's random number (see SongRandom), so it has no table of its own.
int WaveformValue(Waveform waveform, int step);

// The number the random waveform jumps by, stepped once a tick and reset at every new pattern,
// as the tracker does it: the same song always gives the same "random" vibrato.
class SongRandom {
 public:
  void Reset() { value_ = 0; }
  void Step() { value_ = static_cast<std::uint16_t>(((value_ * 0xCDEFu) >> 16) + 0x1727u); }
  int Value() const { return value_; }

 private:
  std::uint16_t value_ = 0;
};

}  // namespace orvesta::sound::st3
