// The Scream Tracker 3 test cases of ../shared/modules (OpenMPT's), each held to what it is
// meant to show, played by the renderer the player runs: two channels that must sound alike,
// songs that must stay silent, the flow of rows, the limits of the pitch, and the AdLib notes
// on the FM chip.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sound/TickRenderer.h"
#include "sound/s3m/S3mReader.h"
#include "testsupport/SharedModules.h"

namespace orvesta::sound::testing {
namespace {

constexpr double kClock = 8363.0 * 1712.0;  // frequency = kClock / period

struct PlayedTick {
  TickStatus status;
  std::array<TickRenderer::VoiceState, 4> voices;
  std::array<TickRenderer::FmState, 4> fm;
  int frames = 0;
  int peak = 0;  // the largest sample of the tick, either side
};

// The song from its first row to its end (or `limit` ticks).
std::vector<PlayedTick> PlayCase(const char* file, int limit = 20000,
                                 st3::RuleChoice rules = st3::RuleChoice::kAsWritten) {
  std::vector<PlayedTick> ticks;
  s3m::Module module;
  std::unique_ptr<TickRenderer> renderer;
  const std::string path = std::string(ORVESTA_SHARED_MODULES) + "/" + file;
  if (s3m::LoadS3mFile(path, module) != SoundError::kOk ||
      TickRenderer::Create(module, {.leadIn = false, .rules = rules}, renderer) !=
          SoundError::kOk) {
    ADD_FAILURE() << "cannot play " << path;
    return ticks;
  }
  std::vector<std::int16_t> out(static_cast<std::size_t>(kMaxTickFrames) * 2);
  while (static_cast<int>(ticks.size()) < limit && !renderer->SongEnded()) {
    PlayedTick& tick = ticks.emplace_back();
    tick.frames = renderer->RenderTick(out.data(), tick.status);
    for (int c = 0; c < 4; ++c) {
      tick.voices[c] = renderer->Voice(c);
      tick.fm[c] = renderer->Fm(c);
    }
    for (int i = 0; i < 2 * tick.frames; ++i) {
      tick.peak = std::max(tick.peak, std::abs(int{out[static_cast<std::size_t>(i)]}));
    }
  }
  return ticks;
}

// In these files channel 0 uses the effect under test and channel 1 writes out what Scream
// Tracker 3 makes of it: the two voices must get the same pitch and volume on every tick.
TEST(St3TestCases, TheTwoChannelsSoundAlike) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  struct Case {
    const char* file;
    int ticks;  // compared from the start (0: the whole song)
  };
  const Case cases[] = {
      {"PeriodLimit.s3m", 0},
      {"PortaSmpChange.s3m", 0},
      {"RetrigAfterNoteCut.s3m", 0},
      {"OffsetPastSampleEnd.s3m", 0},
      {"OxxMemoryWithRetrig.s3m", 0},
      {"NoCombinedSlidesOnFirstTick-Normal.s3m", 0},
      {"NoCombinedSlidesOnFirstTick-Fast.s3m", 0},
      {"ParamMemory.s3m", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<PlayedTick> ticks = PlayCase(c.file, c.ticks == 0 ? 20000 : c.ticks);
    ASSERT_FALSE(ticks.empty());
    int audible = 0;
    for (std::size_t t = 0; t < ticks.size(); ++t) {
      const TickRenderer::VoiceState& a = ticks[t].voices[0];
      const TickRenderer::VoiceState& b = ticks[t].voices[1];
      ASSERT_NEAR(a.frequency, b.frequency, 0.01)
          << "row " << ticks[t].status.status.row << ", tick " << t;
      ASSERT_EQ(a.volume, b.volume) << "row " << ticks[t].status.status.row << ", tick " << t;
      audible += a.volume > 0 ? 1 : 0;
    }
    EXPECT_GT(audible, 0) << "something was played";
  }
}

// Played right, these cancel out (the effect against Scream Tracker 3's own output, inverted,
// on the same side) or never sound: at most a click's worth of level anywhere.
TEST(St3TestCases, TheSilentOnesStaySilent) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  for (const char* file :
       {"OxxMemory.s3m", "VibratoTypeChange.s3m", "NoCombinedSlidesOnFirstTick-Normal.s3m",
        "NoCombinedSlidesOnFirstTick-Fast.s3m"}) {
    SCOPED_TRACE(file);
    const std::vector<PlayedTick> ticks = PlayCase(file);
    ASSERT_FALSE(ticks.empty());
    int loudest = 0;
    for (const PlayedTick& tick : ticks) loudest = std::max(loudest, tick.peak);
    EXPECT_LT(loudest, 328) << "1 % of full scale";
  }
}

// The ticks each row lasts, in the order played.
std::vector<std::pair<int, int>> RowLengths(const std::vector<PlayedTick>& ticks) {
  std::vector<std::pair<int, int>> rows;  // (row, ticks)
  for (const PlayedTick& tick : ticks) {
    if (tick.status.status.newRow != 0 || rows.empty()) {
      rows.emplace_back(tick.status.status.row, 0);
    }
    ++rows.back().second;
  }
  return rows;
}

TEST(St3TestCases, RowDelaysAndTickDelays) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  // Only the first SEx counts, the left channels first (SE1: two passes of six ticks), and
  // SE0 sets none (SE2 after it: three passes). S6x is not Scream Tracker 3's (the file's own
  // sample of the tracker's output says so): under its rules rows 6 and 8 keep their six
  // ticks, while OpenMPT, which saved the file, adds the S6x of all channels up (6 + 1 + 8 +
  // 2 + 15; SE8 with S6F and S62: nine passes of 23).
  for (const st3::RuleChoice rules :
       {st3::RuleChoice::kScreamTracker3, st3::RuleChoice::kAsWritten}) {
    const bool st3 = rules == st3::RuleChoice::kScreamTracker3;
    SCOPED_TRACE(st3 ? "Scream Tracker 3's rules" : "OpenMPT's");
    const std::vector<std::pair<int, int>> rows =
        RowLengths(PlayCase("PatternDelays.s3m", 20000, rules));
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[0], std::make_pair(0, 12));
    EXPECT_EQ(rows[2], std::make_pair(2, 18));
    EXPECT_EQ(rows[6], std::make_pair(6, st3 ? 6 : 32));
    EXPECT_EQ(rows[8], std::make_pair(8, st3 ? 6 : 8));
    EXPECT_EQ(rows[12], std::make_pair(12, st3 ? 54 : 207));
  }
}

// Each time pattern 1 plays, its loop starts again from the pattern's first row: seven notes.
TEST(St3TestCases, EveryPatternForgetsTheLoopStart) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  const std::vector<PlayedTick> ticks = PlayCase("LoopReset.s3m");
  std::vector<int> notesPerPass;
  int lastPosition = -1;
  for (const PlayedTick& tick : ticks) {
    const PlayerStatus& status = tick.status.status;
    if (status.position != lastPosition) {
      lastPosition = status.position;
      if (status.pattern == 1) notesPerPass.push_back(0);
    }
    if (status.pattern == 1 && tick.status.noteStarted[0]) ++notesPerPass.back();
  }
  EXPECT_EQ(notesPerPass, (std::vector<int>{7, 7}));
}

TEST(St3TestCases, JumpAndBreakOnOneRow) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  std::string rows;
  for (const PlayedTick& tick : PlayCase("pattern_jump_st3_break.s3m")) {
    if (tick.status.status.newRow == 0) continue;
    rows += std::to_string(tick.status.status.position) + ":" +
            std::to_string(tick.status.status.row) + " ";
  }
  EXPECT_EQ(rows, "0:0 0:1 0:2 0:3 1:0 1:1 1:2 1:3 2:4 2:5 2:6 2:7 3:4 3:5 3:6 3:7 ");
}

// Each of the four positions loops one beep four times and then leaves by a jump or a break
// given on the loop's row: a loop's jumps leave the break's destination alone, so the four
// beeps come at even distances.
TEST(St3TestCases, LoopsWithJumpsAndBreaksKeepTheBeat) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  for (const char* file :
       {"pattern_loop_st321_breakjump.s3m", "pattern_loop_st301_breakjump.s3m"}) {
    SCOPED_TRACE(file);
    std::vector<std::vector<int>> starts(4);  // ticks of the notes, by position
    const std::vector<PlayedTick> ticks = PlayCase(file);
    for (std::size_t t = 0; t < ticks.size(); ++t) {
      const int position = ticks[t].status.status.position;
      if (ticks[t].status.noteStarted[0] && position < 4) {
        starts[static_cast<std::size_t>(position)].push_back(static_cast<int>(t));
      }
    }
    for (const std::vector<int>& beep : starts) EXPECT_EQ(beep.size(), 4u);
    ASSERT_FALSE(starts[0].empty() || starts[1].empty() || starts[2].empty() || starts[3].empty());
    const int spacing = starts[1][0] - starts[0][0];
    EXPECT_EQ(starts[2][0] - starts[1][0], spacing);
    EXPECT_EQ(starts[3][0] - starts[2][0], spacing);
  }
}

// Other trackers' tests of their per-channel loops, played by Scream Tracker 3's one loop for
// all channels, with the row's commands in the order of the pattern's channels: both come back
// to their first row with no loop running within a few rows, where the song has been heard.
TEST(St3TestCases, PerChannelLoopTestsUnderTheOneLoopEnd) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  for (const char* file : {"pattern_loop_imf.s3m", "pattern_loop_mpt.s3m"}) {
    SCOPED_TRACE(file);
    const std::vector<PlayedTick> ticks = PlayCase(file);
    ASSERT_FALSE(ticks.empty());
    EXPECT_LT(ticks.size(), 100u);
    EXPECT_EQ(ticks.back().status.status.loopCount, 1);
  }
}

// A break on a row that a running loop jumps back over waits until the loop is over, and then
// still breaks: weirdloop's own recording of Scream Tracker 3 plays rows 3 1 0 1 for ever after
// its first row. The song has been heard once when row 3 comes round again.
TEST(St3TestCases, TheBreakALoopHeldBackComesLater) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  std::string rows;
  const std::vector<PlayedTick> ticks = PlayCase("weirdloop.s3m");
  for (const PlayedTick& tick : ticks) {
    if (tick.status.status.newRow != 0) rows += std::to_string(tick.status.status.row) + " ";
  }
  EXPECT_EQ(rows, "0 3 1 0 1 ");
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.back().status.status.loopCount, 1);
}

TEST(St3TestCases, PitchLimits) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  struct Case {
    const char* file;
    double lowest;  // Hz, while sounding
    double highest;
  };
  const Case cases[] = {
      {"PeriodLimitUpper.s3m", kClock / 32767, kClock / 64},
      {"PeriodLimit.s3m", 0, kClock / 64},
      {"AmigaLimits.s3m", kClock / 3424, kClock / 453},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (const PlayedTick& tick : PlayCase(c.file)) {
      for (const TickRenderer::VoiceState& voice : tick.voices) {
        if (voice.frequency == 0) continue;
        ASSERT_GE(voice.frequency, c.lowest - 0.01);
        ASSERT_LE(voice.frequency, c.highest + 0.01);
      }
    }
  }
}

// F10 slides the first note up until its period reaches 0, which stops it; E40 takes the
// second one down to the lowest pitch, where it keeps sounding.
TEST(St3TestCases, OnlyTheFirstNoteOfFreqLimitsStops) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  const std::vector<PlayedTick> ticks = PlayCase("FreqLimits.s3m");
  bool stopped = false;
  for (const PlayedTick& tick : ticks) {
    const int row = tick.status.status.row;
    if (row < 16) {
      stopped = stopped || tick.voices[0].frequency == 0;
      if (stopped) {
        EXPECT_EQ(tick.voices[0].volume, 0) << "row " << row;
      }
    } else {
      EXPECT_GT(tick.voices[0].frequency, 0) << "row " << row;
    }
  }
  EXPECT_TRUE(stopped);
}

// Q after a pitch slide retriggers at the slid pitch, not the note's.
TEST(St3TestCases, RetriggerKeepsTheSlidPitch) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  const std::vector<PlayedTick> ticks = PlayCase("RetrigSlide.s3m");
  double slid = 0;
  for (const PlayedTick& tick : ticks) {
    const int row = tick.status.status.row;
    const double frequency = tick.voices[1].frequency;
    if (row == 9) slid = frequency;  // after E11 (channel 1 is the first sampled one)
    if (row == 10 || row == 11) {
      EXPECT_NEAR(frequency, slid, 0.01) << "row " << row;
      EXPECT_GT(frequency, 0);
    }
  }
  EXPECT_GT(slid, 0);
}

#if ORVESTA_OPL
// A note with a tone portamento on an AdLib channel does not slide: the pitch goes to the note
// at once on the next row. Channel 1 writes that out with plain notes, so both channels get
// the same pitch and level on every tick.
TEST(St3TestCases, AdlibToneportamentoJumpsOnTheNextRow) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  const std::vector<PlayedTick> ticks = PlayCase("TonePortamentoWithAdlibNote.s3m");
  ASSERT_FALSE(ticks.empty());
  int held = 0;
  for (std::size_t t = 0; t < ticks.size(); ++t) {
    const TickRenderer::FmState& a = ticks[t].fm[0];
    const TickRenderer::FmState& b = ticks[t].fm[1];
    ASSERT_NEAR(a.frequency, b.frequency, 0.001)
        << "row " << ticks[t].status.status.row << ", tick " << t;
    ASSERT_EQ(a.level, b.level) << "row " << ticks[t].status.status.row << ", tick " << t;
    held += a.keyOn && a.frequency > 0 ? 1 : 0;
  }
  EXPECT_GT(held, 0);
}

// The first note plays at volume 0; the second, the same note at full volume, is struck
// again: two notes, each starting its envelope.
TEST(St3TestCases, AdlibNoteAtVolumeZeroIsStillANote) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  std::vector<std::pair<int, int>> starts;  // (row, level)
  for (const PlayedTick& tick : PlayCase("AdlibZeroVolumeNote.s3m")) {
    if (tick.fm[0].started) starts.emplace_back(tick.status.status.row, tick.fm[0].level);
  }
  EXPECT_EQ(starts, (std::vector<std::pair<int, int>>{{0, 0}, {8, 63}, {16, 49}}));
}

// J00 takes the parameter that row 0 gave without a command (37): the arpeggio's three
// pitches, a major third and a fifth and back, on an FM note as on a sample.
TEST(St3TestCases, AdlibArpeggioFromAParameterWithoutCommand) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  const std::vector<PlayedTick> ticks = PlayCase("NOP.s3m");
  ASSERT_GT(ticks.size(), 12u);
  const double base = ticks[0].fm[0].frequency;
  ASSERT_GT(base, 0);
  constexpr double kSteps[] = {0, 3, 7};
  for (std::size_t t = 6; t < 12; ++t) {  // row 1
    const double semitones = 12 * std::log2(ticks[t].fm[0].frequency / base);
    EXPECT_NEAR(semitones, kSteps[(t - 6) % 3], 0.05) << "tick " << t;
  }
}

// Q does not strike an FM note again (its envelope goes on decaying) while E slides it.
TEST(St3TestCases, AdlibRetriggerLeavesTheNoteSounding) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  const std::vector<PlayedTick> ticks = PlayCase("RetrigSlide.s3m");
  int starts = 0;
  double lowest = 1e9;
  for (const PlayedTick& tick : ticks) {
    starts += tick.fm[0].started ? 1 : 0;
    if (tick.status.status.row < 8 && tick.fm[0].frequency > 0) {
      lowest = std::min(lowest, tick.fm[0].frequency);
    }
  }
  EXPECT_EQ(starts, 1);
  EXPECT_LT(lowest, ticks[0].fm[0].frequency);
}
#endif

}  // namespace
}  // namespace orvesta::sound::testing
