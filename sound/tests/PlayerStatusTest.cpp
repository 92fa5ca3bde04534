// The status records tick by tick, through the real player, on songs built in code: the volume
// meter, notes and commands as the pattern gave them, the loop count, jumps and panning.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sound/PlayerStatus.h"
#include "sound/tests/PlayerFixture.h"
#include "testsupport/SharedModules.h"

namespace orvesta::sound::testing {
namespace {

using PlayerStatusTest = PlayerFixture;

// Scream Tracker 3 counts a row's worth of ticks before the first row: for `speed` ticks the
// song is silent and every channel reads zero, then row 0 is heard and shown together. A
// header speed of 0 or 255 plays at 6, and the status says so from before the first tick.
TEST_F(PlayerStatusTest, FirstRowPlaysAfterSpeedSilentTicks) {
  const struct {
    int header;
    int speed;
  } cases[] = {{1, 1}, {3, 3}, {6, 6}, {0, 6}, {255, 6}};
  for (const auto [header, speed] : cases) {
    SCOPED_TRACE(header);
    s3m::S3mWriter writer = BasicSong(4);
    writer.SetInitialSpeed(static_cast<std::uint8_t>(header));
    writer.SetEvent(0, 0, 3, Note(s3m::S3mNote(4, 0), 1, 50, 'D', 0x04));
    ASSERT_TRUE(Play(writer, {.keepSamples = true}));
    // Ticks played: none yet, then the lead-in ticks 1..speed, then row 0.
    for (int tick = 0; tick <= speed + 1; ++tick) {
      const PlayerStatus& status = Tick(tick == 0 ? 0 : 1);
      const bool firstRow = tick == speed + 1;
      EXPECT_EQ(status.channelCount, 4);
      EXPECT_EQ(status.newRow, firstRow ? 1 : 0) << "tick " << tick;
      EXPECT_EQ(status.row, 0);
      EXPECT_EQ(status.speed, speed) << "tick " << tick;
      EXPECT_EQ(status.loopCount, 0);
      for (int c = 0; c < 4; ++c) {
        const ChannelStatus& channel = Channel(c);
        const bool zero = !firstRow || c != 3;
        EXPECT_EQ(channel.note, zero ? 0 : s3m::S3mNote(4, 0)) << "tick " << tick;
        EXPECT_EQ(channel.instrument, zero ? 0 : 1);
        EXPECT_EQ(channel.volume, zero ? 0 : 50);
        EXPECT_EQ(channel.volumeBar, zero ? 0 : 50);
        EXPECT_EQ(channel.command, zero ? 0 : 4);
        EXPECT_STREQ(channel.commandName, zero ? "" : "VolumeSlide");
      }
    }
    // What was heard: silence for the lead-in, the note from the first row's first frame.
    const std::vector<std::int16_t>& samples = device_->Samples();
    const auto leadIn = static_cast<std::size_t>(speed * kTickFrames * 2);
    ASSERT_EQ(samples.size(), leadIn + kTickFrames * 2);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + leadIn,
                            [](std::int16_t sample) { return sample == 0; }));
    EXPECT_TRUE(std::any_of(samples.begin() + leadIn, samples.end(),
                            [](std::int16_t sample) { return sample != 0; }));
    TearDown();
  }
}

// Channel 0: a note at full volume, an empty row, a lower volume sent, a retriggered note and
// a delayed one. Channel 1: a note at volume 40 sliding down by 4 a tick.
TEST_F(PlayerStatusTest, MeterFallsOneATickAndFollowsNotesAndVolumes) {
  s3m::S3mWriter writer = BasicSong(2);
  writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
  writer.SetEvent(0, 2, 0, {0, s3m::kEmptyNote, 0, 20, 0, 0});
  writer.SetEvent(0, 3, 0, Command('Q', 0x03));
  writer.SetEvent(0, 4, 0, Note(s3m::S3mNote(5, 0), 1, s3m::kEmptyVolume, 'S', 0xD2));
  writer.SetEvent(0, 0, 1, Note(s3m::S3mNote(4, 0), 1, 40, 'D', 0x04));
  ASSERT_TRUE(Play(writer));
  PassLeadIn();

  struct Expected {
    int tick;
    int meter0;
    int volume0;
    std::uint8_t note0;
  };
  const std::vector<Expected> cases = {
      {0, 63, 63, 0x40},  {1, 62, 63, 0x40},  {5, 58, 63, 0x40},  {6, 57, 63, 0x40},
      {12, 20, 20, 0x40}, {13, 19, 20, 0x40}, {18, 14, 20, 0x40}, {20, 12, 20, 0x40},
      {21, 20, 20, 0x40}, {22, 19, 20, 0x40}, {24, 17, 20, 0x40}, {25, 16, 20, 0x40},
      {26, 63, 63, 0x50}, {27, 62, 63, 0x50},
  };
  const std::vector<int> volume1 = {40, 36, 32, 28, 24, 20, 20};
  const std::vector<int> meter1 = {40, 36, 32, 28, 24, 20, 19};
  int tick = -1;
  for (const Expected& expected : cases) {
    while (tick < expected.tick) {
      Tick();
      ++tick;
      if (tick < static_cast<int>(volume1.size())) {
        EXPECT_EQ(Channel(1).volume, volume1[tick]) << "tick " << tick;
        EXPECT_EQ(Channel(1).volumeBar, meter1[tick]) << "tick " << tick;
      }
    }
    EXPECT_EQ(Channel(0).volumeBar, expected.meter0) << "tick " << tick;
    EXPECT_EQ(Channel(0).volume, expected.volume0) << "tick " << tick;
    EXPECT_EQ(Channel(0).note, expected.note0) << "tick " << tick;
  }
}

// Scream Tracker 3 holds a 64 from the module as 63, so what follows starts from 63. The song
// heard is the same: the mixer plays the channel at the volume reported.
TEST_F(PlayerStatusTest, AVolumeOf64IsHeldAs63) {
  struct Case {
    const char* name;
    s3m::PatternEvent row0;
    s3m::PatternEvent row1;
    std::vector<int> volumes;  // ticks 0..5 of row 0, then 0..5 of row 1
    bool heardAlike = true;
  };
  const Case cases[] = {
      {"instrument 64, then DF1",
       Note(s3m::S3mNote(4, 0)),
       Command('D', 0xF1),
       {63, 63, 63, 63, 63, 63, 62, 62, 62, 62, 62, 62}},
      {"instrument 64 with Q33",
       Note(s3m::S3mNote(4, 0), 1, s3m::kEmptyVolume, 'Q', 0x33),
       {},
       {63, 63, 63, 59, 59, 59, 59, 59, 59, 59, 59, 59}},
      {"volume column 64 sliding down",
       Note(s3m::S3mNote(4, 0), 1, 64, 'D', 0x01),
       Command('D', 0x01),
       {63, 62, 61, 60, 59, 58, 58, 57, 56, 55, 54, 53}},
      {"slide up stops at 63",
       Note(s3m::S3mNote(4, 0), 1, 61, 'D', 0x10),
       Command('D', 0x01),
       {61, 62, 63, 63, 63, 63, 63, 62, 61, 60, 59, 58}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s3m::S3mWriter writer = BasicSong(1);
    writer.SetEvent(0, 0, 0, c.row0);
    writer.SetEvent(0, 1, 0, c.row1);
    ASSERT_TRUE(Play(writer));
    PassLeadIn();
    const std::vector<int> heard = HeardVolumes(bytes_, 0, 12);
    ASSERT_EQ(heard.size(), 12u);
    for (int tick = 0; tick < 12; ++tick) {
      EXPECT_EQ(Tick().channels[0].volume, c.volumes[tick]) << "tick " << tick;
      if (c.heardAlike) {
        EXPECT_EQ(heard[tick], c.volumes[tick]) << "heard, tick " << tick;
      }
    }
    TearDown();
  }
}

TEST_F(PlayerStatusTest, FastSlidesFlagSlidesOnTheFirstTickToo) {
  struct Case {
    bool fastSlides;
    std::vector<int> volumes;  // ticks 0..3
  };
  const Case cases[] = {{false, {40, 36, 32, 28}}, {true, {36, 32, 28, 24}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fastSlides ? "fast" : "normal");
    s3m::S3mWriter writer = BasicSong(1);
    writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0), 1, 40, 'D', 0x04));
    s3m::S3mBuildResult built = writer.Build();
    ASSERT_TRUE(built.Ok());
    if (c.fastSlides) {
      built.bytes.at(0x26) |= 0x40;
    }
    ASSERT_TRUE(PlayFile(WriteModuleFile(built.bytes, TestName())));
    PassLeadIn();
    for (int volume : c.volumes) {
      EXPECT_EQ(Tick().channels[0].volume, volume);
    }
    TearDown();
  }
}

TEST_F(PlayerStatusTest, VolumeBarIsScaledByTheMasterVolume) {
  struct Case {
    const char* name;
    int masterVolume;  // sent with SetMasterVolume; -1 for none
    int songVolume;    // the song's own V command; -1 for none
    int expectedBar;
  };
  const Case cases[] = {
      {"master 64", 64, -1, 63},  {"master 32", 32, -1, 31},          {"master 0", 0, -1, 0},
      {"song V20", -1, 0x20, 31}, {"song V7F limited", -1, 0x7F, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s3m::S3mWriter writer = BasicSong(2);
    writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
    if (c.songVolume >= 0) {
      writer.SetEvent(0, 0, 1, Command('V', static_cast<std::uint8_t>(c.songVolume)));
    }
    ASSERT_TRUE(Play(writer));
    if (c.masterVolume >= 0) {
      EXPECT_EQ(sound_->SetMasterVolume(c.masterVolume), SoundError::kOk);
    }
    PassLeadIn();
    Tick();
    EXPECT_EQ(Channel(0).volume, 63);
    EXPECT_EQ(Channel(0).volumeBar, c.expectedBar);
    TearDown();
  }
}

TEST_F(PlayerStatusTest, KeyOffStaysUntilTheNextNoteWhileTheMeterDecays) {
  s3m::S3mWriter writer = BasicSong(1);
  writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
  writer.SetEvent(0, 1, 0, Note(s3m::kNoteOff, 0));
  writer.SetEvent(0, 4, 0, Note(s3m::S3mNote(4, 2)));
  ASSERT_TRUE(Play(writer));
  PassLeadIn();
  Tick(7);
  EXPECT_EQ(Channel(0).note, kKeyOffNote);
  EXPECT_EQ(Channel(0).volumeBar, 57);
  Tick();
  EXPECT_EQ(Channel(0).volumeBar, 56);
  Tick(16);
  EXPECT_EQ(status_.row, 3);
  EXPECT_EQ(Channel(0).note, kKeyOffNote);
  Tick();
  EXPECT_EQ(status_.row, 4);
  EXPECT_EQ(Channel(0).note, s3m::S3mNote(4, 2));
  EXPECT_EQ(Channel(0).volumeBar, 63);
}

// Q does not bring back a note that ^^ or SCx cut: the meter goes on decaying (or stays at 0),
// and the channel stays silent as well. The next note retriggers again.
TEST_F(PlayerStatusTest, RetriggerAfterACutNoteDoesNothing) {
  struct Case {
    const char* name;
    std::vector<s3m::PatternEvent> rows;  // rows 0.. of channel 0
    int quietFromTick;                    // the first tick after the cut, counting from row 0
  };
  const Case cases[] = {
      {"key-off, then Q01 with a volume",
       {Note(s3m::S3mNote(4, 0)),
        Note(s3m::kNoteOff, 0),
        {0, s3m::kEmptyNote, 0, 32, s3m::S3mCommand('Q'), 0x01}},
       6},
      {"SC3, a volume, then Q02",
       {Note(s3m::S3mNote(4, 0)),
        Command('S', 0xC3),
        {0, s3m::kEmptyNote, 0, 32, 0, 0},
        Command('Q', 0x02)},
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s3m::S3mWriter writer = BasicSong(1);
    for (std::size_t row = 0; row < c.rows.size(); ++row) {
      writer.SetEvent(0, static_cast<int>(row), 0, c.rows[row]);
    }
    const int retriggerRow = static_cast<int>(c.rows.size());
    writer.SetEvent(0, retriggerRow + 1, 0, Note(s3m::S3mNote(4, 0), 1, 40, 'Q', 0x02));
    ASSERT_TRUE(Play(writer));
    PassLeadIn();
    const int ticks = (retriggerRow + 2) * 6;
    const std::vector<int> heard = HeardVolumes(bytes_, 0, ticks);
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(ticks));
    int lastBar = 63;
    for (int tick = 0; tick < ticks; ++tick) {
      const int bar = Tick().channels[0].volumeBar;
      if (tick >= c.quietFromTick && tick < (retriggerRow + 1) * 6) {
        EXPECT_EQ(heard[tick], 0) << "heard, tick " << tick;
        EXPECT_LE(bar, std::max(lastBar - 1, 0)) << "never set again, tick " << tick;
      }
      if (tick >= (retriggerRow + 1) * 6) {
        EXPECT_GT(heard[tick], 0) << "the next note is heard, tick " << tick;
        EXPECT_GE(bar, 38) << "and retriggers the meter, tick " << tick;
      }
      lastBar = bar;
    }
    TearDown();
  }
}

// In both files channel 0 plays D, K and L slides (fine ones among them) and channel 1 the same
// rows with the volumes Scream Tracker 3 ends up with written out instead of the fine
// slides, which do nothing there: K and L never slide on the first tick of a row. The two
// channels must show the same volume on every tick, and the mixer must play them at it.
TEST(PlayerRealModuleStatus, CombinedSlidesNeverRunOnTheFirstTick) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  for (const char* file :
       {"NoCombinedSlidesOnFirstTick-Normal.s3m", "NoCombinedSlidesOnFirstTick-Fast.s3m"}) {
    SCOPED_TRACE(file);
    const std::filesystem::path path = std::filesystem::path(ORVESTA_SHARED_MODULES) / file;
    constexpr int kLeadIn = 4;
    constexpr int kTicks = 16 * 4;  // rows 0..15 at speed 4
    const std::vector<PlayerStatus> ticks = StatusOfEachTick(path, kLeadIn + kTicks);
    s3m::Module module;
    ASSERT_EQ(s3m::LoadS3mFile(path, module), SoundError::kOk);
    const std::vector<int> heard0 = HeardVolumes(module.fileBytes, 0, kTicks);
    const std::vector<int> heard1 = HeardVolumes(module.fileBytes, 1, kTicks);
    ASSERT_EQ(ticks.size(), static_cast<std::size_t>(kLeadIn + kTicks));
    ASSERT_EQ(heard0.size(), static_cast<std::size_t>(kTicks));
    for (int tick = 0; tick < kTicks; ++tick) {
      const PlayerStatus& status = ticks[kLeadIn + tick];
      SCOPED_TRACE(::testing::Message() << "row " << status.row << " tick " << tick % 4);
      EXPECT_EQ(status.channels[0].volume, status.channels[1].volume);
      EXPECT_EQ(heard0[tick], status.channels[0].volume);
      EXPECT_EQ(heard1[tick], status.channels[1].volume);
    }
    // K0F on row 4: the full volume holds on the row's first tick.
    EXPECT_EQ(ticks[kLeadIn + 16].row, 4);
    EXPECT_EQ(ticks[kLeadIn + 16].channels[0].volume, 63);
  }
}

TEST_F(PlayerStatusTest, CommandsAreReportedAsThePatternGaveThem) {
  s3m::S3mWriter writer = BasicSong(4);
  writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0), 1, s3m::kEmptyVolume, 'S', 0xC3));
  writer.SetEvent(0, 0, 1, Note(s3m::S3mNote(4, 0)));
  writer.SetEvent(0, 0, 2, Command('A', 0x06));
  writer.SetEvent(0, 0, 3, Note(s3m::S3mNote(3, 0), 1, s3m::kEmptyVolume, 'G', 0x10));
  ASSERT_TRUE(Play(writer));
  PassLeadIn();
  Tick();
  EXPECT_EQ(Channel(0).command, 44);
  EXPECT_EQ(Channel(0).infoByte, 3);
  EXPECT_STREQ(Channel(0).commandName, "Note Cut");
  EXPECT_EQ(Channel(0).rowFlags & 0xE0, 0xA0);
  EXPECT_EQ(Channel(1).command, 0);
  EXPECT_STREQ(Channel(1).commandName, "");
  EXPECT_EQ(Channel(1).note, s3m::S3mNote(4, 0));
  EXPECT_EQ(Channel(2).command, 1);
  EXPECT_EQ(Channel(2).infoByte, 6);
  EXPECT_STREQ(Channel(2).commandName, "Set Speed");
  EXPECT_EQ(Channel(2).note, 0);
  EXPECT_EQ(Channel(3).note, s3m::S3mNote(3, 0)) << "a tone-portamento target counts as the note";
  Tick(2);
  EXPECT_EQ(Channel(0).volume, 63);
  Tick();
  EXPECT_EQ(Channel(0).volume, 0) << "cut on tick 3";
  Tick(3);
  EXPECT_EQ(status_.row, 1);
  EXPECT_EQ(Channel(0).command, 0);
  EXPECT_EQ(Channel(0).rowFlags, 0);
}

TEST(CommandName, NamesEveryReportedCommand) {
  struct Case {
    int command;
    const char* name;
  };
  const Case cases[] = {
      {0, ""},
      {1, "Set Speed"},
      {2, "Pos. Jump"},
      {3, "Patt. Break"},
      {4, "VolumeSlide"},
      {6, "Slide Up"},
      {12, "TPrt+VolSld"},
      {13, ""},
      {15, "Sample Offs"},
      {16, ""},
      {17, "Retrig Note"},
      {19, ""},
      {20, "Set Tempo"},
      {22, "Mast.Volume"},
      {23, ""},
      {24, "Set Panning"},
      {26, "Set Panning"},
      {27, ""},
      {32, "Set Filter"},
      {35, "Vib.Wavefrm"},
      {37, ""},
      {40, "Set Panning"},
      {42, "StereoCtrl"},
      {43, "Patt.Loop"},
      {44, "Note Cut"},
      {45, "Note Delay"},
      {46, "Patt. Delay"},
      {47, "FunkRepeat"},
      {48, ""},
      {255, ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(CommandName(static_cast<std::uint8_t>(c.command)), c.name) << c.command;
  }
  for (int command = 0; command < 256; ++command) {
    EXPECT_LE(std::strlen(CommandName(static_cast<std::uint8_t>(command))), 11u);
  }
}

struct LoopCase {
  const char* name;
  std::vector<std::uint8_t> orders;
  int jumpPattern;  // -1: no jump or break
  int jumpRow;
  std::uint8_t jumpTo;
  int loopPosition;  // where the status stands when the count first shows 1
  int loopRow;
  int nextPosition;  // the row played after it
  int nextRow;
  char command = 'B';  // or a C break to row jumpTo
};

// Failures name the case, not the bytes of the struct.
void PrintTo(const LoopCase& c, std::ostream* os) {
  *os << c.name;
}

class LoopCountTest : public PlayerFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopCountTest, CountsTheFirstReturnToTheStartOnTheLastRowBeforeIt) {
  const LoopCase& c = GetParam();
  s3m::S3mWriter writer = BasicSong(1, 3);
  writer.SetInitialSpeed(1);
  writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
  writer.SetEvent(0, 5, 0, Command('B', 1));  // a forward jump never counts
  if (c.jumpPattern >= 0) {
    writer.SetEvent(c.jumpPattern, c.jumpRow, 0, Command(c.command, c.jumpTo));
  }
  writer.SetOrders(c.orders);
  ASSERT_TRUE(Play(writer, {.keepSamples = true}));
  PassLeadIn();
  int ticks = 0;
  PlayerStatus lastTick;
  while (Tick().loopCount == 0 && ticks < 1000) {
    ++ticks;
    EXPECT_NE(status_.position, 1) << "254 orders are passed over";
    lastTick = status_;
  }
  // The last tick is heard with the count still 0; once it has been heard, the count shows on
  // the same row, and the song stays silent there.
  EXPECT_EQ(lastTick.position, c.loopPosition);
  EXPECT_EQ(lastTick.row, c.loopRow);
  EXPECT_EQ(status_.loopCount, 1);
  EXPECT_EQ(status_.position, c.loopPosition);
  EXPECT_EQ(status_.row, c.loopRow);
  const std::size_t heard = device_->Samples().size();
  Tick(3);
  EXPECT_EQ(status_.loopCount, 1);
  EXPECT_EQ(status_.position, c.loopPosition);
  EXPECT_EQ(status_.row, c.loopRow);
  const std::vector<std::int16_t>& samples = device_->Samples();
  EXPECT_TRUE(std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(heard), samples.end(),
                          [](std::int16_t sample) { return sample == 0; }));
  // Where the song would have gone on: the renderer plays past the end.
  s3m::Module module;
  ASSERT_EQ(s3m::ReadS3m(bytes_, module), SoundError::kOk);
  std::unique_ptr<TickRenderer> renderer;
  ASSERT_EQ(TickRenderer::Create(module, {.leadIn = false}, renderer), SoundError::kOk);
  std::vector<std::int16_t> out(static_cast<std::size_t>(kMaxTickFrames) * 2);
  TickStatus next;
  for (int tick = 0; tick < 1000 && !renderer->SongEnded(); ++tick) {
    renderer->RenderTick(out.data(), next);
  }
  renderer->RenderTick(out.data(), next);
  EXPECT_EQ(next.status.loopCount, 1);
  EXPECT_EQ(next.status.position, c.nextPosition);
  EXPECT_EQ(next.status.row, c.nextRow);
}

INSTANTIATE_TEST_SUITE_P(
    Player, LoopCountTest,
    ::testing::Values(
        LoopCase{"EndOfOrderList", {0, 254, 1, 2}, -1, 0, 0, 3, 63, 0, 0},
        LoopCase{"EndMarker", {0, 254, 1, 255, 2}, -1, 0, 0, 2, 63, 0, 0},
        LoopCase{"JumpBack", {0, 254, 1, 2}, 1, 10, 0, 2, 10, 0, 0},
        LoopCase{"JumpToSamePosition", {0, 254, 1, 2}, 2, 3, 3, 3, 3, 3, 0},
        // A break that leaves the last position plays on from the start if the row it names
        // has not been heard yet: the song ends where a row heard before comes again.
        LoopCase{"BreakOnTheOnlyPosition", {2, 255}, 2, 0, 0x05, 0, 63, 0, 0, 'C'},
        LoopCase{"BreakOnTheLastPosition", {0, 254, 1, 2}, 2, 7, 0x12, 0, 63, 2, 0, 'C'},
        LoopCase{"BreakToAHeardRow", {0, 254, 1, 2}, 2, 7, 0x03, 3, 7, 0, 3, 'C'},
        LoopCase{"BreakToALaterPosition", {2, 254, 1, 255}, 2, 0, 0x05, 2, 63, 0, 0, 'C'}),
    [](const auto& param) { return std::string(param.param.name); });

// A break on the only position of the song (C03 on row 0) wraps round to row 3, not heard
// yet: the song plays on (its pattern loop and breaks), as the reference players play it, and
// ends when a row comes round again in the same state of the loop.
TEST(PlayerRealModuleStatus, BreakOnTheOnlyOrderPlaysOnToRowsNotHeardYet) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  const std::vector<PlayerStatus> ticks =
      StatusOfEachTick(std::filesystem::path(ORVESTA_SHARED_MODULES) / "weirdloop.s3m", 13);
  ASSERT_EQ(ticks.size(), 13u);
  for (int tick = 6; tick < 12; ++tick) {  // row 0, after six silent ticks
    EXPECT_EQ(ticks[tick].row, 0);
    EXPECT_EQ(ticks[tick].loopCount, 0) << "tick " << tick;
  }
  EXPECT_EQ(ticks[12].position, 0);
  EXPECT_EQ(ticks[12].row, 3);
}

TEST_F(PlayerStatusTest, SetPlayPositionShowsAtOnceAndPlaysRowZeroThere) {
  s3m::S3mWriter writer = BasicSong(1, 3);
  writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
  ASSERT_TRUE(Play(writer));
  PassLeadIn();
  Tick(9);
  ASSERT_EQ(status_.row, 1);
  EXPECT_EQ(sound_->SetPlayPosition(2), SoundError::kOk);
  sound_->GetPlayerStatus(status_);
  EXPECT_EQ(status_.position, 2);
  EXPECT_EQ(status_.pattern, 0);
  Tick(2);
  EXPECT_EQ(status_.position, 2);
  EXPECT_EQ(status_.pattern, 2);
  EXPECT_EQ(status_.row, 0);
  EXPECT_EQ(sound_->SetPlayPosition(0), SoundError::kOk);
  Tick(2);
  EXPECT_EQ(status_.position, 0);
  EXPECT_EQ(status_.row, 0);
  EXPECT_EQ(status_.loopCount, 0) << "a jump the program asks for is no loop";
  EXPECT_EQ(sound_->SetPlayPosition(3), SoundError::kInvalidArguments);
}

// The device asks for sound a buffer at a time; a jump asked for between two asks starts with
// the next one, not at the end of the tick it falls in.
TEST_F(PlayerStatusTest, AJumpIsHeardFromTheNextFramesAskedFor) {
  s3m::S3mWriter writer = BasicSong(1, 3);
  writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
  ASSERT_TRUE(Play(writer));
  PassLeadIn();
  Tick(9);
  device_->Advance(kTickFrames / 2);
  sound_->GetPlayerStatus(status_);
  ASSERT_EQ(status_.pattern, 0);
  EXPECT_EQ(sound_->SetPlayPosition(2), SoundError::kOk);
  device_->Advance(kTickFrames / 4);
  sound_->GetPlayerStatus(status_);
  EXPECT_EQ(status_.pattern, 2);
  EXPECT_EQ(status_.row, 0);
  // The row goes on from the jump a tick at a time, as after any jump.
  Tick(module_->initialSpeed - 1);
  EXPECT_EQ(status_.row, 0);
  Tick(1);
  EXPECT_EQ(status_.row, 1);
}

TEST_F(PlayerStatusTest, PanningStartsFromTheChannelSettingsAndFollowsCommands) {
  s3m::S3mWriter writer = BasicSong(0);
  writer.SetChannel(0, {true, 0, std::nullopt});
  writer.SetChannel(1, {true, 8, std::nullopt});
  writer.SetChannel(2, {true, 1, 3});
  writer.SetChannel(4, {true, 9, std::nullopt});
  writer.SetChannel(5, {true, 2, std::nullopt});
  for (int c : {0, 1, 2, 4, 5}) {
    writer.SetEvent(0, 0, c, Note(s3m::S3mNote(4, 0)));
  }
  writer.SetEvent(0, 1, 0, Command('X', 0x40));
  writer.SetEvent(0, 1, 1, Command('X', 0xA4));
  writer.SetEvent(0, 1, 2, Command('S', 0x8F));
  writer.SetEvent(0, 1, 4, Command('X', 0x00));
  writer.SetEvent(0, 1, 5, Command('S', 0x80));
  ASSERT_TRUE(Play(writer));
  PassLeadIn();
  struct Case {
    int channel;
    std::int16_t before;
    std::int16_t after;
  };
  const Case cases[] = {{0, -64, 0}, {1, 64, 128}, {2, -38, 64},
                        {3, 0, 0},   {4, 64, -64}, {5, -64, -64}};
  Tick();
  for (const Case& c : cases) {
    std::int16_t panning = 99;
    EXPECT_EQ(sound_->GetChannelPanning(c.channel, panning), SoundError::kOk);
    EXPECT_EQ(panning, c.before) << "channel " << c.channel;
  }
  Tick(6);
  for (const Case& c : cases) {
    std::int16_t panning = 99;
    sound_->GetChannelPanning(c.channel, panning);
    EXPECT_EQ(panning, c.after) << "channel " << c.channel;
  }
}

TEST_F(PlayerStatusTest, ChannelsOutOfRangeGiveCode18) {
  s3m::S3mWriter writer = BasicSong(4);
  writer.SetEvent(0, 0, 2, Note(s3m::S3mNote(4, 0)));
  ASSERT_TRUE(Play(writer));
  PassLeadIn();
  ASSERT_EQ(Tick().channelCount, 3);
  std::int16_t panning = 0;
  for (int channel : {-1, 3, 32, 1000}) {
    EXPECT_EQ(sound_->GetChannelPanning(channel, panning), SoundError::kInvalidChannelNumber);
    EXPECT_EQ(sound_->SetChannelVolume(channel, 0), SoundError::kInvalidChannelNumber);
  }
  EXPECT_EQ(sound_->GetChannelPanning(2, panning), SoundError::kOk);
  EXPECT_EQ(sound_->SetChannelVolume(2, 0), SoundError::kOk);
}

// How long the screen may rest: until the first frame of the next tick is heard, from the
// queued ticks when the device has taken more than it has played, else from the length of
// the tick heard now (882 frames at tempo 125); and until the tick after, once it is queued.
TEST(PlayerRest, MicrosecondsUntilTheNextTickAndTheOneAfterAreHeard) {
  s3m::S3mWriter writer = BasicSong(1);
  writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
  s3m::Module module;
  ASSERT_EQ(s3m::ReadS3m(writer.Build().bytes, module), SoundError::kOk);
  struct Case {
    int framesTaken;   // by the device, in all
    int framesPlayed;  // heard
    std::uint64_t microseconds;
    std::optional<std::uint64_t> following;
  };
  const Case cases[] = {
      {0, 0, 23, std::nullopt},           // the first tick starts at frame 0
      {1, 1, 20000, std::nullopt},        // tick 1 heard; tick 2 (not rendered yet) 882 frames on
      {882, 882, 23, std::nullopt},       // one frame before tick 2
      {1323, 1323, 10023, std::nullopt},  // tick 2 heard from 882: tick 3 at 1764, 442 frames on
      {4000, 1323, 10023, 30023},         // the same, ticks 3 and 4 (at 2646) queued already
      {4000, 100, 17756, 37756},          // ticks 2 and 3 queued, 783 and 1665 frames on
      {4000, 4000, 9320, std::nullopt},   // tick 5 heard from 3528, tick 6 estimated at 4410
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.framesTaken << " " << c.framesPlayed);
    std::unique_ptr<Player> player;
    ASSERT_EQ(Player::Create(module, player), SoundError::kOk);
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(c.framesTaken + 1) * 2);
    player->RenderAudio(buffer.data(), c.framesTaken);
    const auto framesPlayed = static_cast<std::uint64_t>(c.framesPlayed);
    EXPECT_EQ(player->MicrosecondsUntilNextTickHeard(framesPlayed), c.microseconds);
    EXPECT_EQ(player->MicrosecondsUntilTickAfterNextHeard(framesPlayed), c.following);
  }
}

TEST_F(PlayerStatusTest, NoRestFigureWithoutASongPlaying) {
  s3m::S3mWriter writer = BasicSong(1);
  sound_ =
      std::make_unique<SoundSystem>([] { return std::make_unique<device::ManualAudioDevice>(); });
  EXPECT_EQ(sound_->MicrosecondsUntilNextTickHeard(), std::nullopt);
  ASSERT_TRUE(Play(writer));
  EXPECT_EQ(sound_->MicrosecondsUntilNextTickHeard(), 23u);
  sound_->StopModule(*module_);
  EXPECT_EQ(sound_->MicrosecondsUntilNextTickHeard(), std::nullopt);
}

TEST_F(PlayerStatusTest, SpeedAndTempoFollowTheSong) {
  s3m::S3mWriter writer = BasicSong(1);
  writer.SetInitialSpeed(3);
  writer.SetInitialTempo(20);
  writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
  writer.SetEvent(0, 1, 0, Command('A', 0x00));
  writer.SetEvent(0, 2, 0, Command('T', 0x20));
  writer.SetEvent(0, 3, 0, Command('T', 0x96));
  writer.SetEvent(0, 4, 0, Command('A', 0x02));
  ASSERT_TRUE(Play(writer));
  PassLeadIn();
  struct Case {
    int row;
    int speed;
    int tempo;
  };
  const Case cases[] = {{0, 3, 125}, {1, 3, 125}, {2, 3, 125}, {3, 3, 150}, {4, 2, 150}};
  for (const Case& c : cases) {
    while (status_.row != c.row || status_.newRow == 0) {
      device_->Advance(100);
      sound_->GetPlayerStatus(status_);
    }
    EXPECT_EQ(status_.speed, c.speed) << "row " << c.row;
    EXPECT_EQ(status_.tempo, c.tempo) << "row " << c.row;
  }
}

}  // namespace
}  // namespace orvesta::sound::testing
