// A channel's commands under Scream Tracker 3's rules, tick by tick: the period and volume the
// voice is given, worked out by hand from the tracker's arithmetic (C-4 of a sample at 8363 Hz
// is period 1712; E and F move it by four units a tick, EE by one).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/st3/Channel.h"
#include "sound/st3/tests/SongBuilder.h"

namespace orvesta::sound::st3::testing {
namespace {

constexpr std::uint8_t kC4 = 0x40;

struct TickCase {
  const char* name;
  std::vector<s3m::PatternEvent> rows;  // channel 0, from row 0, at speed 3
  std::vector<int> expected;            // one a tick from row 0
  int headerFlags = -1;
  int trackerVersion = -1;
};

// Failures name the case, not the bytes of the struct.
void PrintTo(const TickCase& c, std::ostream* os) {
  *os << c.name;
}

std::string Name(const ::testing::TestParamInfo<TickCase>& info) {
  return info.param.name;
}

std::vector<int> PlayTicks(const TickCase& c, int (*read)(const SongRun&)) {
  s3m::S3mWriter writer = Song(1);
  writer.SetInitialSpeed(3);
  for (std::size_t row = 0; row < c.rows.size(); ++row) {
    writer.SetEvent(0, static_cast<int>(row), 0, c.rows[row]);
  }
  SongRun run(writer, c.headerFlags, c.trackerVersion);
  std::vector<int> values;
  for (std::size_t tick = 0; tick < c.expected.size(); ++tick) {
    run.Tick();
    values.push_back(read(run));
  }
  return values;
}

class ChannelPeriods : public ::testing::TestWithParam<TickCase> {};

TEST_P(ChannelPeriods, TheVoicePlaysTheTrackersPeriod) {
  EXPECT_EQ(PlayTicks(GetParam(), [](const SongRun& run) { return run.Period(0); }),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ChannelPeriods,
    ::testing::Values(
        TickCase{"SlideDown", {NoteOn(kC4, 'E', 0x01), {}}, {1712, 1716, 1720, 1720, 1720, 1720}},
        TickCase{"FineAndExtraFine",
                 {NoteOn(kC4, 'E', 0xF2), Cmd('E', 0xE2)},
                 {1720, 1720, 1720, 1722, 1722, 1722}},
        // F00 repeats the last parameter; its first tick does nothing.
        TickCase{"SlideUpWithMemory",
                 {NoteOn(kC4, 'F', 0x02), Cmd('F', 0x00)},
                 {1712, 1704, 1696, 1696, 1688, 1680}},
        // G slides by 4 * 16 a later tick and stops on the note (D-4 is 1524).
        TickCase{"TonePortamento",
                 {NoteOn(kC4), Event(0x42, 0, s3m::kEmptyVolume, 'G', 0x10), Cmd('G', 0x00)},
                 {1712, 1712, 1712, 1712, 1648, 1584, 1584, 1524, 1524}},
        // H: the sine at the position, times the depth, / 32; U: / 128. The position moves on
        // by twice the speed on the later ticks; a row without a command ends the vibrato.
        TickCase{"VibratoThenFineVibrato",
                 {NoteOn(kC4, 'H', 0x14), Cmd('H', 0x00), Cmd('U', 0x00), {}},
                 {1712, 1712, 1715, 1715, 1718, 1721, 1721, 1715, 1715, 1712}},
        // The tracker shifts the product, so the lower half rounds away from the note (-291 / 32
        // is -10, where libopenmpt cuts it to -9), and a row's first tick keeps the pitch of
        // the tick before: a held note's phase drifts from libopenmpt's over a long vibrato.
        TickCase{"VibratoRoundsDown",
                 {NoteOn(kC4, 'H', 0x43),
                  Cmd('H', 0x00),
                  Cmd('H', 0x00),
                  Cmd('H', 0x00),
                  Cmd('H', 0x00),
                  {}},
                 {1712, 1712, 1721, 1721, 1728, 1734, 1734, 1735, 1734, 1734, 1728, 1721, 1721,
                  1712, 1702, 1712}},
        TickCase{"Arpeggio", {NoteOn(kC4, 'J', 0x47), {}}, {1712, 1356, 1140, 1712, 1712, 1712}},
        // E or F right after J slides from the last note the arpeggio played.
        TickCase{"SlideAfterArpeggio",
                 {NoteOn(kC4, 'J', 0x47), Cmd('F', 0x01)},
                 {1712, 1356, 1140, 1140, 1136, 1132}},
        // With glissando the portamento is heard in semitones (C-4 1712, C#4 1616).
        TickCase{"Glissando",
                 {Event(kC4, 1, s3m::kEmptyVolume, 'S', 0x11),
                  Event(0x42, 0, s3m::kEmptyVolume, 'G', 0x08)},
                 {1712, 1712, 1712, 1712, 1712, 1616}},
        // S2x changes the C2 speed for the note sounding and those after it without an
        // instrument (1712 * 8363 / 7895); an instrument number brings back the sample's.
        TickCase{"Finetune",
                 {Event(kC4, 1, s3m::kEmptyVolume, 'S', 0x20),
                  Event(kC4, 0, s3m::kEmptyVolume, 0, 0), Event(kC4, 1, s3m::kEmptyVolume, 0, 0)},
                 {1813, 1813, 1813, 1813, 1813, 1813, 1712, 1712, 1712}},
        // The period never goes past 32767.
        TickCase{
            "UpperLimit",
            {Event(0x00, 1, s3m::kEmptyVolume, 'E', 0x7F), Cmd('E', 0x7F), Cmd('E', 0x7F),
             Cmd('E', 0x7F)},
            {27392, 27900, 28408, 28408, 28916, 29424, 29424, 29932, 30440, 30440, 30948, 31456}},
        // What is heard is held at period 64; a slide to 0 stops the sound.
        TickCase{"LowerLimitAndZero", {NoteOn(0x7B, 'F', 0x10)}, {113, 64, 0}},
        // A vibrato that takes the period below zero ends the sample: that tick is heard at
        // period 64, and silence follows (B-7 is period 112; H8F moves it by up to 119).
        TickCase{"VibratoPastTheTop",
                 {NoteOn(0x7B, 'H', 0x8F), Cmd('H', 0x00), Cmd('H', 0x00), Cmd('H', 0x00)},
                 {113, 113, 197, 197, 232, 197, 197, 113, 64, 64, 64, 0}},
        // The Amiga limits hold the channel's period to 453..3424.
        TickCase{"AmigaLimits",
                 {NoteOn(0x70), NoteOn(0x10), Cmd('E', 0x7F)},
                 {453, 453, 453, 3424, 3424, 3424, 3424, 3424, 3424},
                 0x10}),
    Name);

class ChannelVolumes : public ::testing::TestWithParam<TickCase> {};

TEST_P(ChannelVolumes, TheStatusShowsTheTrackersVolume) {
  EXPECT_EQ(PlayTicks(GetParam(), [](const SongRun& run) { return int{run.Shown(0).volume}; }),
            GetParam().expected);
}

s3m::PatternEvent At40(std::uint8_t note, char command, std::uint8_t parameter) {
  return Event(note, 1, 40, command, parameter);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ChannelVolumes,
    ::testing::Values(
        TickCase{"SlideAndFineSlides",
                 {At40(kC4, 'D', 0x02), Cmd('D', 0xF1), Cmd('D', 0x1F)},
                 {40, 38, 36, 35, 35, 35, 36, 36, 36}},
        TickCase{
            "FifteenEveryTick", {At40(kC4, 'D', 0x0F), Cmd('D', 0xF0)}, {25, 10, 0, 15, 30, 45}},
        TickCase{"FastSlidesFlag", {At40(kC4, 'D', 0x02)}, {38, 36, 34}, 0x40},
        TickCase{"FastSlidesOfVersion300", {At40(kC4, 'D', 0x02)}, {38, 36, 34}, -1, 0x1300},
        // K and L never slide on a row's first tick, so their fine forms do nothing at all.
        TickCase{
            "CombinedSlides", {At40(kC4, 'K', 0x02), Cmd('L', 0xF1)}, {40, 38, 36, 36, 36, 36}},
        // One parameter memory for nearly every command: H82's parameter makes D00 slide by 2.
        TickCase{"SharedMemory", {At40(kC4, 'H', 0x82), Cmd('D', 0x00)}, {40, 40, 40, 40, 38, 36}},
        // Q12: every second tick, one less; the count goes on into the next row.
        TickCase{"Retrigger", {At40(kC4, 'Q', 0x12), Cmd('Q', 0x00)}, {40, 40, 39, 39, 38, 38}},
        TickCase{"RetriggerTwoThirdsAndDouble",
                 {At40(kC4, 'Q', 0x61), Cmd('Q', 0xF1)},
                 {40, 25, 15, 30, 60, 63}},
        // I11: on for two ticks, off for two, across rows, from the note on.
        TickCase{"Tremor", {At40(kC4, 'I', 0x11), Cmd('I', 0x00)}, {40, 40, 0, 0, 40, 40}},
        // I28: on for three, off for nine.
        TickCase{"TremorLongOff",
                 {At40(kC4, 'I', 0x28), Cmd('I', 0x00), Cmd('I', 0x00), Cmd('I', 0x00)},
                 {40, 40, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // An off phase leaves the volume at 0 when another command ends the tremor; after
        // it the on phase comes first again, at the note's own volume (I00 is I28 here).
        TickCase{"TremorAfterAnotherCommand",
                 {At40(kC4, 'I', 0x11), Cmd('H', 0x28), Cmd('I', 0x00), Cmd('I', 0x00)},
                 {40, 40, 0, 0, 0, 0, 40, 40, 40, 0, 0, 0}},
        TickCase{"Tremolo", {At40(kC4, 'R', 0x48)}, {40, 40, 46}},
        TickCase{"NoteCut", {At40(kC4, 'S', 0xC2)}, {40, 40, 0}},
        // The note, instrument and volume of a delayed row wait for their tick.
        TickCase{"NoteDelay", {Event(kC4, 1, 30, 'S', 0xD1)}, {0, 30, 30}},
        TickCase{"DelayAsLongAsTheRow", {Event(kC4, 1, 30, 'S', 0xD3)}, {0, 0, 0}},
        // ^^ cuts the note, volume and all.
        TickCase{"KeyOff",
                 {At40(kC4, 0, 0), Event(s3m::kNoteOff, 0, s3m::kEmptyVolume, 0, 0)},
                 {40, 40, 40, 0, 0, 0}}),
    Name);

TEST(ChannelVoice, GlobalVolumesScaleWhatIsHeard) {
  struct Case {
    const char* name;
    std::uint8_t headerVolume;
    std::vector<double> heard;  // ticks 0..2
    bool v20 = true;
  };
  // V20 (32) sets half the level from the row's first tick, whatever the header said; a
  // header's low global volume is heard as it is, not in whole steps of the channel's volume.
  for (const Case& c :
       {Case{"full", 64, {20, 20, 20}}, Case{"header half", 32, {20, 20, 20}},
        Case{"header above 64", 90, {20, 20, 20}}, Case{"header 3", 3, {1.875, 1.875}, false}}) {
    SCOPED_TRACE(c.name);
    s3m::S3mWriter writer = Song(2);
    writer.SetInitialSpeed(3);
    writer.SetGlobalVolume(c.headerVolume);
    writer.SetEvent(0, 0, 0, At40(kC4, 0, 0));
    if (c.v20) writer.SetEvent(0, 0, 1, Cmd('V', 0x20));
    SongRun run(writer);
    for (const double heard : c.heard) {
      run.Tick();
      EXPECT_DOUBLE_EQ(run.Voice(0).volume, heard);
    }
  }
}

TEST(ChannelVoice, SampleOffsetsPastTheEndOrTheLoop) {
  struct Case {
    const char* name;
    std::uint8_t instrument;  // 1: looped 64..256; 2: 300 frames, no loop
    std::uint8_t offset;      // O's parameter, in 256 frames
    bool plays;
    std::uint32_t start;
  };
  const Case cases[] = {
      {"inside", 2, 0x01, true, 256},
      {"past the end", 2, 0x02, false, 0},
      {"at the loop's end", 1, 0x01, true, 64},
      {"past the loop's end", 1, 0x02, true, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s3m::S3mWriter writer = Song(1);
    writer.AddInstrument(ShortInstrument(300));
    writer.SetEvent(0, 0, 0, Event(kC4, c.instrument, s3m::kEmptyVolume, 'O', c.offset));
    SongRun run(writer);
    run.Tick();
    EXPECT_EQ(run.Voice(0).trigger, c.plays);
    EXPECT_EQ(run.Voice(0).stop, !c.plays);
    if (c.plays) {
      EXPECT_EQ(run.Voice(0).offset, c.start);
    }
  }
}

// A note without an instrument number starts where the last O put its note; one with an
// instrument number starts from the beginning.
TEST(ChannelVoice, OffsetMemoryAndNotesWithoutInstrument) {
  s3m::S3mWriter writer = Song(1);
  writer.AddInstrument(ShortInstrument(1000));
  writer.SetEvent(0, 0, 0, Event(kC4, 2, s3m::kEmptyVolume, 'O', 0x02));
  writer.SetEvent(0, 1, 0, Event(kC4, 0, s3m::kEmptyVolume, 0, 0));
  writer.SetEvent(0, 2, 0, Event(kC4, 2, s3m::kEmptyVolume, 0, 0));
  writer.SetEvent(0, 3, 0, Event(kC4, 0, s3m::kEmptyVolume, 'O', 0x00));
  writer.SetInitialSpeed(1);
  SongRun run(writer);
  for (const std::uint32_t offset : {512u, 512u, 0u, 512u}) {
    run.Tick();
    EXPECT_TRUE(run.Voice(0).trigger);
    EXPECT_EQ(run.Voice(0).offset, offset);
  }
}

// After an arpeggio, Scream Tracker 3's F slides on from the arpeggio's last note (here G-4,
// period 1140); Impulse Tracker's slides the note's own pitch (C-4, kept in Hz).
TEST(ChannelVoice, SlidesAfterAnArpeggioFollowTheWritersRule) {
  s3m::S3mWriter writer = Song(1);
  writer.SetInitialSpeed(3);
  writer.SetEvent(0, 0, 0, NoteOn(kC4, 'J', 0x07));
  writer.SetEvent(0, 1, 0, Cmd('F', 0x01));
  SongRun st3(writer);
  st3.Ticks(5);
  EXPECT_EQ(st3.Period(0), 1140 - 4);
  SongRun it(writer, -1, 0x3214);
  it.Ticks(5);
  EXPECT_DOUBLE_EQ(it.Voice(0).frequency, HertzMovedBy(8363, -4));
}

TEST(ChannelVoice, WhatStartsASampleAgain) {
  struct Case {
    const char* name;
    s3m::PatternEvent row1;
    bool ended;     // the sample has run out by row 1
    bool triggers;  // on row 1's ticks
    int volume;     // shown at row 1's end
    s3m::PatternEvent row0 = NoteOn(kC4);
  };
  const Case cases[] = {
      // Q starts a sample that ran out, never one that ^^ or SCx stopped (see below).
      {"retrigger after the end", Cmd('Q', 0x01), true, true, 63},
      // A tone portamento with an instrument number starts a sample that ran out...
      {"portamento with instrument after the end", Event(0x42, 1, s3m::kEmptyVolume, 'G', 0x01),
       true, true, 63},
      // ...but over one still playing keeps it, taking only the new instrument's volume.
      {"portamento with another instrument", Event(0x42, 2, s3m::kEmptyVolume, 'G', 0x01), false,
       false, 20},
      // An instrument number alone keeps the sample playing and takes the new one's volume,
      // as libopenmpt (0.6.9 and 0.9) and xmp play it.
      {"instrument alone while one plays", Event(s3m::kEmptyNote, 2, s3m::kEmptyVolume, 0, 0),
       false, false, 20},
      {"portamento without instrument after the end", Event(0x42, 0, s3m::kEmptyVolume, 'G', 0x01),
       true, false, 63},
      // On a channel that never played, the portamento's note starts the sample.
      {"portamento with instrument on a silent channel",
       Event(0x42, 1, s3m::kEmptyVolume, 'G', 0x01), true, true, 63, s3m::PatternEvent{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s3m::S3mWriter writer = Song(1);
    writer.AddInstrument(LoopedInstrument(20));
    writer.SetInitialSpeed(2);
    writer.SetEvent(0, 0, 0, c.row0);
    writer.SetEvent(0, 1, 0, c.row1);
    SongRun run(writer);
    run.Ticks(2);
    run.SetActive(0, !c.ended);
    bool triggered = false;
    for (int tick = 0; tick < 2; ++tick) {
      run.Tick();
      triggered = triggered || run.Voice(0).trigger;
    }
    EXPECT_EQ(triggered, c.triggers);
    EXPECT_EQ(run.Shown(0).volume, c.volume);
  }
}

// The retriggers of row 1 at speed 3: Q00 with nothing in the memory retriggers every tick;
// a note started past its sample's end (silent) is started from the beginning by Q.
TEST(ChannelVoice, RetriggersOfARow) {
  struct Case {
    const char* name;
    s3m::PatternEvent row0;
    s3m::PatternEvent row1;
    int started;  // on row 1's three ticks
  };
  const Case cases[] = {
      {"Q00 with an empty memory", NoteOn(kC4), Cmd('Q', 0x00), 2},
      {"Q02", NoteOn(kC4), Cmd('Q', 0x02), 1},
      {"past the sample's end", Event(kC4, 2, s3m::kEmptyVolume, 'O', 0x02), Cmd('Q', 0x01), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s3m::S3mWriter writer = Song(1);
    writer.AddInstrument(ShortInstrument(300));
    writer.SetInitialSpeed(3);
    writer.SetEvent(0, 0, 0, c.row0);
    writer.SetEvent(0, 1, 0, c.row1);
    SongRun run(writer);
    run.Ticks(3);
    int started = 0;
    for (int tick = 0; tick < 3; ++tick) {
      if (run.Tick().noteStarted[0]) ++started;
    }
    EXPECT_EQ(started, c.started);
  }
}

TEST(ChannelVoice, CutNotesStaySilentUnderRetrigger) {
  for (const s3m::PatternEvent& cut :
       {Event(s3m::kNoteOff, 0, s3m::kEmptyVolume, 0, 0), Cmd('S', 0xC1)}) {
    s3m::S3mWriter writer = Song(1);
    writer.SetInitialSpeed(2);
    writer.SetEvent(0, 0, 0, NoteOn(kC4));
    writer.SetEvent(0, 1, 0, cut);
    writer.SetEvent(0, 2, 0, Event(s3m::kEmptyNote, 0, 40, 'Q', 0x01));
    writer.SetEvent(0, 3, 0, NoteOn(kC4));
    SongRun run(writer);
    run.Ticks(4);
    for (int tick = 0; tick < 2; ++tick) {
      EXPECT_FALSE(run.Tick().noteStarted[0]);
      EXPECT_EQ(run.Voice(0).volume, 0) << "row 2 tick " << tick;
    }
    EXPECT_TRUE(run.Tick().noteStarted[0]);
    EXPECT_GT(run.Voice(0).volume, 0) << "the next note is heard";
  }
}

TEST(ChannelVoice, Panning) {
  s3m::S3mWriter writer = Song(3);
  writer.SetInitialSpeed(1);
  for (int c = 0; c < 3; ++c) writer.SetEvent(0, 0, c, NoteOn(kC4));
  writer.SetEvent(0, 1, 0, Cmd('X', 0x20));
  writer.SetEvent(0, 1, 1, Cmd('S', 0x80));
  writer.SetEvent(0, 1, 2, Cmd('X', 0xA4));
  SongRun run(writer);
  run.Tick();
  // Left and right channels sound at the tracker's own 3 and 12 of 0..15; shown fully aside.
  EXPECT_EQ(run.Voice(0).panning, -38);
  EXPECT_EQ(run.Voice(1).panning, 38);
  EXPECT_EQ(run.Tick().panning[0], -32);
  EXPECT_EQ(run.Voice(0).panning, -32);
  EXPECT_EQ(run.Voice(1).panning, -64);
  EXPECT_EQ(run.Voice(2).panning, 128);
}

}  // namespace
}  // namespace orvesta::sound::st3::testing
