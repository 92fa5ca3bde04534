#include "sound/st3/Pitch.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "sound/s3m/S3mFormat.h"

namespace orvesta::sound::st3 {
namespace {

// One octave's periods times 16, for semitones 0..11; the tracker's table runs on into the
// bytes after it, which notes with a semitone of 12..15 read.
constexpr std::array<int, 16> kOctavePeriods = {
    1712 * 16, 1616 * 16, 1524 * 16, 1440 * 16, 1356 * 16, 1280 * 16, 1208 * 16, 1140 * 16,
    1076 * 16, 1016 * 16, 960 * 16,  907 * 16,  1712 * 8,  0x0100,    0x0802,    0x0A09};
// The shift of each octave; octaves 8..15 read the bytes after the table in the same way.
constexpr std::array<int, 16> kOctaveShifts = {0, 1, 2,  3,  4,  5,  6,  7,
                                               0, 5, 11, 17, 27, 32, 42, 47};

constexpr std::array<int, 16> kFinetuneSpeeds = {7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280,
                                                 8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757};

// The frequency is 8363 * 1712 / period, so that C-4 plays a sample at exactly its C2 speed,
// as the reference players tune it. (The tracker's own 14317056 is 0.05 cents lower: inaudible,
// but two voices beating against each other drift apart from the reference over a song.)
constexpr double kPeriodClock = 8363.0 * 1712.0;

// The note's period for C2 speed 8363, before the scaling to the sample.
int UnscaledPeriod(std::uint8_t note) {
  if (note == s3m::kNoteOff) {
    return 0;
  }
  const int shift = kOctaveShifts[note >> 4] & 0x1F;
  return (kOctavePeriods[note & 0x0F] & 0xFFFF) >> shift;
}

// The period scaled to a sample: 32767 when the 16-bit division would overflow.
int ScaledPeriod(int period, int c2spd) {
  const std::uint32_t scaled = static_cast<std::uint32_t>(period) * kMiddleCSpeed;
  if ((scaled >> 16) >= static_cast<std::uint32_t>(c2spd)) {
    return 32767;
  }
  const std::uint32_t divided = scaled / static_cast<std::uint32_t>(c2spd);
  return divided > 32767 ? 32767 : static_cast<int>(divided);
}

}  // namespace

int NotePeriod(std::uint8_t note, int c2spd) {
  if (note == s3m::kNoteOff) {
    return 0;
  }
  return ScaledPeriod(UnscaledPeriod(note), c2spd & 0xFFFF);
}

std::uint8_t TransposedNote(std::uint8_t note, int semitones) {
  const int semitone = (note & 0x0F) + semitones;
  const int octave = (note & 0xF0) + 16 * (semitone / 12);
  return static_cast<std::uint8_t>((octave | (semitone % 12)) & 0xFF);
}

int NearestSemitonePeriod(int period, int c2spd) {
  c2spd &= 0xFFFF;
  const std::uint32_t atMiddleC = static_cast<std::uint32_t>(period & 0xFFFF) * c2spd;
  if ((atMiddleC >> 16) >= kMiddleCSpeed) {
    return period;
  }
  const int unscaled = static_cast<int>(atMiddleC / kMiddleCSpeed);
  // A period of 0 (a slide towards a note of an octave whose shift leaves nothing) lies below
  // every boundary: there is no semitone to round it to.
  if (unscaled == 0) {
    return period;
  }
  // The boundary between B of one octave and C of the next, halved per octave; at most the
  // table's sixteen octaves, whatever the period.
  int octave = 0;
  for (int boundary = (kOctavePeriods[12] + kOctavePeriods[11]) >> 1;
       octave < 15 && boundary >= unscaled; boundary >>= 1) {
    ++octave;
  }
  int nearest = 0;
  int smallest = 32767;
  for (int semitone = 0; semitone < 11; ++semitone) {
    const int distance = std::abs((kOctavePeriods[semitone] >> octave) - unscaled);
    if (distance < smallest) {
      smallest = distance;
      nearest = semitone;
    }
  }
  const auto note = static_cast<std::uint8_t>(((octave << 4) | nearest) & 0xFF);
  const std::uint32_t scaled = static_cast<std::uint32_t>(UnscaledPeriod(note)) * kMiddleCSpeed;
  if (c2spd == 0 || (scaled >> 16) >= static_cast<std::uint32_t>(c2spd)) {
    return period;
  }
  return static_cast<int>(scaled / static_cast<std::uint32_t>(c2spd));
}

double PeriodFrequency(int period) {
  return kPeriodClock / period;
}

namespace {

// 65536 * 2^(semitone / 12), rounded: one octave of equal-tempered ratios in 16.16.
constexpr std::array<std::int64_t, 12> kSemitoneRatios = {
    65536, 69433, 73562, 77936, 82570, 87480, 92682, 98193, 104032, 110218, 116772, 123715};
constexpr std::int64_t kHertzClock = 8363 * 1712;

}  // namespace

int NoteHertz(std::uint8_t note, int c2spd) {
  if (note == s3m::kNoteOff) return 0;
  const int semitone = note & 0x0F;
  const int octave = note >> 4;
  if (semitone >= 12) return 0;
  if (c2spd == 0) c2spd = kMiddleCSpeed;
  // Middle C (octave 4) plays at the C2 speed itself.
  const std::int64_t scaled = std::int64_t{c2spd} * kSemitoneRatios[semitone] << octave;
  return static_cast<int>(std::min<std::int64_t>(scaled >> 20, 0x7FFFFFFF));
}

int HertzMovedBy(int hertz, int periodUnits) {
  if (hertz <= 0 || periodUnits == 0) return hertz;
  const std::int64_t f = hertz;
  if (periodUnits > 0) {
    return static_cast<int>(kHertzClock * f / (f * periodUnits + kHertzClock));
  }
  const std::int64_t divisor = kHertzClock - f * -periodUnits;
  if (divisor <= 0) return 0;
  return static_cast<int>(std::min<std::int64_t>(kHertzClock * f / divisor, 0x7FFFFFFF));
}

int FinetuneSpeed(int nibble) {
  return kFinetuneSpeeds[static_cast<std::size_t>(nibble & 0x0F)];
}

PeriodLimits LimitsOf(bool amigaLimits) {
  if (amigaLimits) {
    return {453, 3424, true};
  }
  return {};
}

}  // namespace orvesta::sound::st3
