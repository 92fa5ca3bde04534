// The comparison the reference check rests on: a fault here would pass a player that differs,
// or fail one that agrees.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "testsupport/Loudness.h"
#include "testsupport/ReferenceCheck.h"

namespace orvesta::testsupport {
namespace {

constexpr int kFrames = 44100;  // one second

// A 441 Hz square wave on both channels at `amplitude` over [from, to) frames, silence else.
std::vector<std::int16_t> Tone(int amplitude, int from = 0, int to = kFrames,
                               int frames = kFrames) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2, 0);
  for (int f = from; f < to && f < frames; ++f) {
    const auto value = static_cast<std::int16_t>((f / 50) % 2 == 0 ? amplitude : -amplitude);
    samples[static_cast<std::size_t>(f) * 2] = value;
    samples[static_cast<std::size_t>(f) * 2 + 1] = value;
  }
  return samples;
}

TEST(LoudnessEnvelope, AFullScaleSquareIsZeroDbAndHalfOfItSixDbLess) {
  const std::vector<double> full = LoudnessEnvelope(Tone(32767));
  const std::vector<double> half = LoudnessEnvelope(Tone(16384));
  ASSERT_EQ(full.size(), static_cast<std::size_t>((kFrames + kWindowFrames - 1) / kWindowFrames));
  EXPECT_NEAR(full[10], 0.0, 0.01);
  EXPECT_NEAR(half[10], -6.02, 0.01);
}

TEST(CompareLoudness, CountsAgreementSilenceAndShift) {
  struct Case {
    const char* what;
    std::vector<std::int16_t> ours;
    std::vector<std::int16_t> theirs;
    double agreeing;
    int silentVsLoud;
    int shiftFrames;  // -1: whichever, nothing lines up
  };
  const Case cases[] = {
      {"the same render", Tone(8000), Tone(8000), 1.0, 0, 0},
      {"2 dB apart", Tone(8000), Tone(6355), 1.0, 0, 0},
      {"6 dB apart", Tone(8000), Tone(4000), 0.0, 0, -1},
      {"both silent", Tone(0), Tone(0), 1.0, 0, 0},
      {"both below the floor, 20 dB apart", Tone(20), Tone(2), 1.0, 0, 0},
      // The second half of the note is missing in ours: 100 of 201 windows.
      {"a note cut short", Tone(8000, 0, kFrames / 2), Tone(8000), 101.0 / 201, 100, -1},
      // Quieter than loud where ours is silent: differing, but not silent against loud.
      {"a quiet note missing", Tone(0), Tone(300), 0.0, 0, -1},
      {"ours 5 ms late", Tone(8000, 2200 + 220, 22000 + 220), Tone(8000, 2200, 22000), 1.0, 0, 220},
      {"ours 2 ms early", Tone(8000, 2200 - 88, 22000 - 88), Tone(8000, 2200, 22000), 1.0, 0, -88},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const LoudnessComparison result = CompareLoudness(test.ours, test.theirs);
    EXPECT_NEAR(result.FractionAgreeing(), test.agreeing, 0.006);
    EXPECT_EQ(result.silentVsLoud, test.silentVsLoud);
    if (test.shiftFrames != -1) {
      EXPECT_EQ(result.shiftFrames, test.shiftFrames);
    }
  }
}

TEST(CompareLoudness, TheShorterRenderIsSilentPastItsEnd) {
  const LoudnessComparison result =
      CompareLoudness(Tone(8000, 0, kFrames / 2, kFrames / 2), Tone(8000));
  EXPECT_EQ(result.windows, (kFrames + kWindowFrames - 1) / kWindowFrames);
  EXPECT_EQ(result.silentVsLoud, 100);
}

TEST(FirstFlowDifference, IsTheIndexWhereTheRowsPart) {
  const std::vector<RowStart> flow = {{0, 0, 0}, {0, 1, 100}, {1, 0, 200}};
  const std::vector<RowStart> retimed = {{0, 0, 0}, {0, 1, 150}, {1, 0, 250}};
  const std::vector<RowStart> jumped = {{0, 0, 0}, {0, 1, 100}, {2, 0, 200}};
  const std::vector<RowStart> shorter = {{0, 0, 0}, {0, 1, 100}};
  EXPECT_EQ(FirstFlowDifference(flow, flow), -1);
  EXPECT_EQ(FirstFlowDifference(flow, retimed), -1);  // timing is the envelopes' business
  EXPECT_EQ(FirstFlowDifference(flow, jumped), 2);
  EXPECT_EQ(FirstFlowDifference(shorter, flow), 2);
  EXPECT_EQ(FirstFlowDifference(flow, shorter), 2);
}

TEST(RenderedSong, ARowRepeatedInPlaceIsListedOnce) {
  RenderedSong song;
  song.NoteRow(0, 0, 0);
  song.NoteRow(0, 0, 50);
  song.NoteRow(0, 1, 100);
  song.NoteRow(0, 0, 150);
  ASSERT_EQ(song.flow.size(), 3u);
  EXPECT_EQ(song.flow[1].frame, 100);
  EXPECT_EQ(song.flow[2].frame, 150);
}

}  // namespace
}  // namespace orvesta::testsupport
