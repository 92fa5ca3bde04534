/*
 * Computes ramp and square values by formula, and sine and random ones from a mirrored quarter
 * table.
 */
#include "sound/st3/Waveforms.h"

#include <array>

namespace orvesta::sound::st3 {
namespace {

// A quarter of the sine cycle, 0..16; the rest is mirrored.
constexpr std::array<int, 17> kQuarterSine = {0x00, 0x18, 0x31, 0x4A, 0x61, 0x78, 0x8D, 0xA1, 0xB4,
                                              0xC5, 0xD4, 0xE0, 0xEB, 0xF4, 0xFA, 0xFD, 0xFF};

int Sine(int step) {
  const int inHalf = step & 31;
  // Steps 8 and 24 both read entry 8, 180; step 40 does too and is negated.
  const int value = kQuarterSine[static_cast<std::size_t>(inHalf <= 16 ? inHalf : 32 - inHalf)];
  return step < 32 ? value : -value;
}

}  // namespace

int WaveformValue(Waveform waveform, int step) {
  step &= 63;
  switch (waveform) {
    case Waveform::kRampDown:
      // Without this, step 0 would give -256, beyond the 255 amplitude; step 1 gives -248.
      if (step == 0) return 0;
      return step < 32 ? 8 * step - 256 : 8 * (step - 32);
    case Waveform::kSquare:
      return step < 32 ? 255 : 0;
    case Waveform::kSine:
    case Waveform::kRandom:
      break;
  }
  return Sine(step);
}

}  // namespace orvesta::sound::st3
