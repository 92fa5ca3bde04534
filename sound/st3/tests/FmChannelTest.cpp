// An AdLib melody channel under the rules, tick by tick: what its FM voice is told (a note
// struck, the key held or released, the level), and that AdLib and sampled instruments each
// play on their own kind of channel only.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/st3/tests/SongBuilder.h"

namespace orvesta::sound::st3::testing {
namespace {

constexpr std::uint8_t kC4 = 0x40;
constexpr std::array<std::uint8_t, 12> kOrgan = {0x01, 0x01, 0x10, 0x00, 0xF0, 0xF0,
                                                 0x77, 0x77, 0x00, 0x00, 0x06, 0x00};

// Instrument 1 an AdLib instrument, 2 the looped sample; channel 0 AdLib melody channel 0,
// channel 1 a PCM channel; speed 3.
s3m::S3mWriter FmSong() {
  s3m::S3mWriter writer;
  writer.EnableChannels(2);
  writer.SetAdlibChannel(0, 0);
  s3m::S3mInstrument organ;
  organ.name = "organ";
  organ.adlib = kOrgan;
  writer.AddInstrument(organ);
  writer.AddInstrument(LoopedInstrument());
  writer.SetOrders({static_cast<std::uint8_t>(writer.AddPattern())});
  writer.SetInitialSpeed(3);
  return writer;
}

// A tick of the FM voice: "T" when a note is struck, "+" with the key held or "-" released,
// then the level.
std::string FmTick(const opl::FmControl& fm) {
  if (fm.patch == nullptr) return "none";
  return std::string(fm.trigger ? "T" : "") + (fm.keyOn ? "+" : "-") + std::to_string(fm.level);
}

struct FmCase {
  const char* name;
  std::vector<s3m::PatternEvent> rows;  // channel 0, from row 0
  std::vector<std::string> expected;    // one a tick from row 0
};

class FmChannel : public ::testing::TestWithParam<FmCase> {};

TEST_P(FmChannel, TellsTheVoiceTickByTick) {
  const FmCase& c = GetParam();
  s3m::S3mWriter writer = FmSong();
  for (std::size_t row = 0; row < c.rows.size(); ++row) {
    writer.SetEvent(0, static_cast<int>(row), 0, c.rows[row]);
  }
  SongRun run(writer);
  std::vector<std::string> ticks;
  for (std::size_t tick = 0; tick < c.expected.size(); ++tick) {
    run.Tick();
    ticks.push_back(FmTick(run.Rules().Fm(0)));
  }
  EXPECT_EQ(ticks, c.expected);
}

// Levels: the volume v of 0..63 as (v * 63 + 32) / 64, 63 (the module's 64) as 63.
const FmCase kFmCases[] = {
    {"NoteHoldsTheKeyAtItsVolume", {Event(kC4, 1, 40, 0, 0)}, {"T+39", "+39", "+39", "+39"}},
    {"KeyOffReleasesAndKeepsTheVolume",
     {Event(kC4, 1, 40, 0, 0), Event(s3m::kNoteOff, 0, s3m::kEmptyVolume, 0, 0)},
     {"T+39", "+39", "+39", "-39", "-39", "-39"}},
    {"VolumeSlideActsOnAReleasedNote",
     {Event(kC4, 1, 40, 0, 0), Event(s3m::kNoteOff, 0, s3m::kEmptyVolume, 'D', 0x04)},
     {"T+39", "+39", "+39", "-39", "-35", "-32"}},
    {"NoteCutReleasesAtNoVolume", {Event(kC4, 1, 63, 'S', 0xC2)}, {"T+63", "+63", "-0", "-0"}},
    {"NoteDelayStrikesOnItsTick", {Event(kC4, 1, 63, 'S', 0xD2)}, {"none", "none", "T+63", "+63"}},
    {"ANewNoteStrikesAgain",
     {Event(kC4, 1, 63, 0, 0), Event(kC4, 0, s3m::kEmptyVolume, 0, 0)},
     {"T+63", "+63", "+63", "T+63", "+63"}},
    {"RetriggerOnlyChangesTheVolume", {Event(kC4, 1, 32, 'Q', 0x91)}, {"T+32", "+32", "+33"}},
    // V from the row's first tick, as on the sample channels.
    {"GlobalVolumeScalesTheLevel",
     {Event(kC4, 1, 63, 'V', 0x20), Event(s3m::kEmptyNote, 0, s3m::kEmptyVolume, 0, 0)},
     {"T+31", "+31", "+31", "+31"}},
    {"ASampleOnAnAdlibChannelPlaysNothing", {Event(kC4, 2, 63, 0, 0)}, {"none", "none"}},
};

INSTANTIATE_TEST_SUITE_P(, FmChannel, ::testing::ValuesIn(kFmCases),
                         [](const ::testing::TestParamInfo<FmCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(FmChannelPitch, VibratoAndSlidesMoveTheFrequencyAndAReleasedNoteKeepsIt) {
  s3m::S3mWriter writer = FmSong();
  writer.SetEvent(0, 0, 0, Event(kC4, 1, 63, 'H', 0x88));
  writer.SetEvent(0, 1, 0, Event(s3m::kEmptyNote, 0, s3m::kEmptyVolume, 'F', 0x10));
  writer.SetEvent(0, 2, 0, Event(s3m::kNoteOff, 0, s3m::kEmptyVolume, 'F', 0x10));
  SongRun run(writer);
  std::vector<double> frequencies;
  for (int tick = 0; tick < 9; ++tick) {
    run.Tick();
    frequencies.push_back(run.Rules().Fm(0).frequency);
  }
  // C-4 at a C2 speed of 8363 is middle C.
  EXPECT_NEAR(frequencies[0], 261.625, 0.01);
  EXPECT_NE(frequencies[2], frequencies[0]);  // vibrato
  EXPECT_GT(frequencies[5], frequencies[4]);  // sliding up
  for (int tick = 6; tick < 9; ++tick) EXPECT_EQ(frequencies[tick], 0.0) << "released";
}

// The status shows an FM channel as it shows a sample's: the note, the instrument, the volume,
// a meter that starts at the volume with the note and falls a step a tick after a key-off.
TEST(FmChannelStatus, ShowsNoteInstrumentVolumeAndMeter) {
  s3m::S3mWriter writer = FmSong();
  writer.SetEvent(0, 0, 0, Event(kC4, 1, 50, 0, 0));
  writer.SetEvent(0, 1, 0, Event(s3m::kNoteOff, 0, s3m::kEmptyVolume, 0, 0));
  SongRun run(writer);
  run.Tick();
  EXPECT_EQ(run.Shown(0).note, kC4);
  EXPECT_EQ(run.Shown(0).instrument, 1);
  EXPECT_EQ(run.Shown(0).volume, 50);
  EXPECT_EQ(run.Shown(0).volumeBar, 50);
  run.Ticks(3);
  EXPECT_EQ(run.Shown(0).note, s3m::kNoteOff);
  EXPECT_EQ(run.Shown(0).volumeBar, 47);
  run.Tick();
  EXPECT_EQ(run.Shown(0).volumeBar, 46);
}

// Under the rules of the trackers that keep the pitch in Hz (here a file of Impulse Tracker
// 2.14) the note is tuned the same and slides move it.
TEST(FmChannelPitch, APitchKeptInHertzIsTunedAlike) {
  s3m::S3mWriter writer = FmSong();
  writer.SetEvent(0, 0, 0, Event(kC4, 1, 63, 'F', 0x08));
  SongRun run(writer, -1, 0x3214);
  run.Tick();
  EXPECT_NEAR(run.Rules().Fm(0).frequency, 261.625, 0.01);
  run.Tick();
  EXPECT_GT(run.Rules().Fm(0).frequency, 262.0);
}

// The panning commands move an FM channel in every file; the header's panning places it in the
// later trackers' files only, Scream Tracker 3's leave it in the middle.
TEST(FmChannelPanning, FollowsTheCommandsAndTheHeaderOfTheLaterTrackersOnly) {
  s3m::S3mWriter writer = FmSong();
  writer.SetChannel(0, {.enabled = true, .defaultPanning = 0});
  writer.SetAdlibChannel(0, 0);
  writer.SetEvent(0, 0, 0, Event(kC4, 1, 63, 0, 0));
  writer.SetEvent(0, 1, 0, Event(s3m::kEmptyNote, 0, s3m::kEmptyVolume, 'X', 0x70));
  writer.SetEvent(0, 2, 0, Event(s3m::kEmptyNote, 0, s3m::kEmptyVolume, 'S', 0x8F));
  SongRun st3(writer);
  SongRun openMpt(writer, -1, 0x5128);
  for (SongRun* run : {&st3, &openMpt}) run->Tick();
  EXPECT_EQ(st3.Rules().Fm(0).panning, opl::kCentre);
  EXPECT_EQ(openMpt.Rules().Fm(0).panning, -64);
  for (SongRun* run : {&st3, &openMpt}) {
    run->Ticks(3);
    EXPECT_EQ(run->Rules().Fm(0).panning, 0x70 - 64);
    run->Ticks(3);
    EXPECT_EQ(run->Rules().Fm(0).panning, 64);
  }
}

TEST(FmChannelPitch, AnAdlibInstrumentOnAPcmChannelPlaysNothing) {
  s3m::S3mWriter writer = FmSong();
  writer.SetEvent(0, 0, 1, Event(kC4, 1, 63, 0, 0));
  SongRun run(writer);
  run.Ticks(2);
  EXPECT_EQ(run.Rules().FmChannel(1), -1);
  EXPECT_EQ(run.Voice(1).sample, nullptr);
  EXPECT_EQ(run.Voice(1).volume, 0);
}

}  // namespace
}  // namespace orvesta::sound::st3::testing
