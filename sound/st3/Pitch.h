#pragma once
// Scream Tracker 3's pitch arithmetic. A channel's pitch is a period, in units of a quarter of
// an Amiga period: larger is lower. A note's period comes from one octave's table shifted down
// by the octave and scaled by the sample's C2 speed, all in 16-bit integers as the tracker
// does it, so notes land exactly where it puts them (not on an equal-tempered scale).

#include <cstdint>

namespace orvesta::sound::st3 {

// The C2 speed a sample plays middle C at when its header gives it as-is.
inline constexpr int kMiddleCSpeed = 8363;

// The period of a note (octave * 16 + semitone) for a sample of C2 speed c2spd, at most 32767.
// 254 (the note cut) is period 0.
int NotePeriod(std::uint8_t note, int c2spd);
// A note `semitones` above `note`, carried into the next octaves.
std::uint8_t TransposedNote(std::uint8_t note, int semitones);
// The period of the semitone nearest to `period` for a sample of C2 speed c2spd (glissando).
int NearestSemitonePeriod(int period, int c2spd);
// Sample frames a second a period plays at (period > 0): 8363 * 1712 / period.
double PeriodFrequency(int period);

// Trackers after Scream Tracker 3 keep a channel's pitch as a frequency in Hz instead: a note
// is the C2 speed times an equal-tempered ratio, and a slide by a number of period units
// moves the frequency as that change of period would, without rounding to whole periods.
int NoteHertz(std::uint8_t note, int c2spd);
// `hertz` moved by `periodUnits` (positive: lower, as a larger period); 0 when a rise would
// go past any playable frequency.
int HertzMovedBy(int hertz, int periodUnits);

// The C2 speeds S2x sets, by x.
int FinetuneSpeed(int nibble);

// The periods the output is held between; the Amiga's limits narrow them to the Amiga's range
// and hold the channel's own periods there as well.
struct PeriodLimits {
  int lowest = 64;
  int highest = 32767;
  bool amiga = false;
};
PeriodLimits LimitsOf(bool amigaLimits);

}  // namespace orvesta::sound::st3
