// Scream Tracker 3's period arithmetic, against periods worked out by hand from its note table
// (one octave's periods times 16, shifted by the octave, scaled by 8363 / C2 speed).

#include <gtest/gtest.h>

#include "sound/st3/Pitch.h"

namespace orvesta::sound::st3 {
namespace {

TEST(Pitch, NotePeriodsFollowTheTrackersIntegerArithmetic) {
  struct Case {
    std::uint8_t note;
    int c2spd;
    int period;
  };
  const Case cases[] = {
      {0x40, 8363, 1712},   // C-4 at its C2 speed: the Amiga's 428 times four
      {0x50, 8363, 856},    // an octave up halves it
      {0x4B, 8363, 907},    // B-4
      {0x00, 8363, 27392},  // C-0, unshifted
      {0x7B, 8363, 113},    // B-7: 14512 >> 7 = 113, the shift drops the fraction
      {0x40, 16726, 856},   // twice the C2 speed sounds an octave up
      {0x40, 8000, 1789},   // 1712 * 8363 / 8000 = 1789.7, truncated
      {0x40, 200, 32767},   // the 16-bit division would overflow: held at 32767
      {0x40, 0, 32767},     // no C2 speed at all
      {254, 8363, 0},       // the note cut
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NotePeriod(c.note, c.c2spd), c.period)
        << std::hex << int{c.note} << std::dec << " at " << c.c2spd;
  }
}

TEST(Pitch, FrequencyAndTranspositionAndSemitones) {
  EXPECT_DOUBLE_EQ(PeriodFrequency(1712), 8363.0);
  EXPECT_DOUBLE_EQ(PeriodFrequency(64), 223710.25);
  struct Transposition {
    std::uint8_t note;
    int semitones;
    std::uint8_t expected;
  };
  for (const Transposition& t : {Transposition{0x40, 7, 0x47}, Transposition{0x49, 7, 0x54},
                                 Transposition{0x4B, 15, 0x62}, Transposition{0x40, 0, 0x40}}) {
    EXPECT_EQ(TransposedNote(t.note, t.semitones), t.expected) << t.semitones;
  }
  // Glissando rounds a period to the nearest semitone's, for the sample's C2 speed.
  EXPECT_EQ(NearestSemitonePeriod(1700, 8363), 1712);
  EXPECT_EQ(NearestSemitonePeriod(1630, 8363), 1616);
  EXPECT_EQ(NearestSemitonePeriod(860, 16726), 856);
  // A slide towards a note of octave 11, 12 or 15 reaches period 0, which has no semitone.
  EXPECT_EQ(NearestSemitonePeriod(0, 8363), 0);
}

TEST(Pitch, FinetunesAndLimits) {
  EXPECT_EQ(FinetuneSpeed(0), 7895);
  EXPECT_EQ(FinetuneSpeed(8), 8363);
  EXPECT_EQ(FinetuneSpeed(15), 8757);
  const PeriodLimits normal = LimitsOf(false);
  EXPECT_FALSE(normal.amiga);
  EXPECT_EQ(normal.lowest, 64);
  EXPECT_EQ(normal.highest, 32767);
  const PeriodLimits amiga = LimitsOf(true);
  EXPECT_TRUE(amiga.amiga);
  EXPECT_EQ(amiga.lowest, 453);
  EXPECT_EQ(amiga.highest, 3424);
}

// The later trackers' pitch in Hz: middle C at the C2 speed, the other notes on equal-tempered
// ratios (whole Hz, rounded down); a slide by period units moves the frequency as that period
// change would, and a rise past every playable period gives 0.
TEST(Pitch, HertzFollowEqualTemperamentAndSlidesMoveItAsPeriodsWould) {
  EXPECT_EQ(NoteHertz(0x40, 8363), 8363);
  EXPECT_EQ(NoteHertz(0x49, 8363), 14064);
  EXPECT_EQ(NoteHertz(0x50, 8363), 16726);  // an octave up
  EXPECT_EQ(NoteHertz(0x40, 0), 8363);      // no C2 speed plays as the usual one
  EXPECT_EQ(NoteHertz(254, 8363), 0);
  EXPECT_EQ(HertzMovedBy(8363, 4), 8343);   // down
  EXPECT_EQ(HertzMovedBy(8363, -4), 8382);  // up
  EXPECT_EQ(HertzMovedBy(8363, 0), 8363);
  EXPECT_EQ(HertzMovedBy(8363, -1712), 0);  // past the top
}

}  // namespace
}  // namespace orvesta::sound::st3
