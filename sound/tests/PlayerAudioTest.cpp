// What the player sends to the device, against the tick renderer's own rendering; the channel
// volume control; the real modules; the sound system's calling order and its failures; the
// devices.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "sound/Player.h"
#include "sound/TickRenderer.h"
#include "sound/device/SdlAudioDevice.h"
#include "sound/device/SilentAudioDevice.h"
#include "sound/s3m/S3mReader.h"
#include "sound/tests/PlayerFixture.h"
#include "testsupport/SharedModules.h"

namespace orvesta::sound::testing {
namespace {

using PlayerAudioTest = PlayerFixture;

// Four channels of notes, slides, retriggers, a delay and a jump: enough that a dropped or
// doubled stretch between ticks would show.
s3m::S3mWriter BusySong() {
  s3m::S3mWriter writer = BasicSong(4, 2);
  writer.SetInitialSpeed(3);
  writer.SetInitialTempo(137);  // ticks of 804.8 frames: the fraction is carried over
  for (int row = 0; row < 64; row += 4) {
    const auto octave = static_cast<std::uint8_t>(3 + row % 3);
    writer.SetEvent(0, row, 0, Note(s3m::S3mNote(octave, row % 12)));
    writer.SetEvent(0, row + 1, 1, Note(s3m::S3mNote(4, 7), 1, 30, 'D', 0x03));
    writer.SetEvent(1, row, 2, Note(s3m::S3mNote(5, 0), 1, s3m::kEmptyVolume, 'Q', 0x02));
    writer.SetEvent(1, row + 2, 3, Note(s3m::S3mNote(4, 4), 1, 48, 'S', 0xD1));
  }
  writer.SetEvent(1, 40, 0, Command('B', 0));
  return writer;
}

// The same with channels 2 and 3 AdLib melody channels, playing an AdLib instrument (2) with
// vibrato, delays and key-offs from the first pattern on: the FM chip's sound through the
// player.
s3m::S3mWriter BusyFmSong() {
  s3m::S3mWriter writer = BusySong();
  writer.SetAdlibChannel(2, 0);
  writer.SetAdlibChannel(3, 1);
  s3m::S3mInstrument organ;
  organ.name = "organ";
  organ.adlib = {0x01, 0x01, 0x10, 0x00, 0xF0, 0xF0, 0x77, 0x77, 0x00, 0x00, 0x06, 0x00};
  writer.AddInstrument(organ);
  for (int row = 0; row < 64; row += 4) {
    writer.SetEvent(0, row, 2, Note(s3m::S3mNote(5, row % 12), 2, s3m::kEmptyVolume, 'H', 0x44));
    writer.SetEvent(0, row + 2, 3, Note(s3m::S3mNote(4, 4), 2, 48, 'S', 0xD1));
    writer.SetEvent(0, row + 3, 3, Note(s3m::kNoteOff, 0, s3m::kEmptyVolume, 0, 0));
  }
  return writer;
}

// The song from its first row, tick by tick on this thread.
std::vector<std::int16_t> RenderDirectly(const std::vector<std::uint8_t>& bytes,
                                         std::size_t samples,
                                         st3::RuleChoice rules = st3::RuleChoice::kAsWritten) {
  std::vector<std::int16_t> out;
  s3m::Module module;
  std::unique_ptr<TickRenderer> renderer;
  if (s3m::ReadS3m(bytes, module) != SoundError::kOk ||
      TickRenderer::Create(module, {.leadIn = false, .rules = rules}, renderer) !=
          SoundError::kOk) {
    return out;
  }
  std::vector<std::int16_t> tick(static_cast<std::size_t>(kMaxTickFrames) * 2);
  TickStatus status;
  while (out.size() < samples) {
    const int frames = renderer->RenderTick(tick.data(), status);
    out.insert(out.end(), tick.begin(), tick.begin() + frames * 2);
  }
  out.resize(std::min(out.size(), samples));
  return out;
}

class PlayerAudioSongTest : public PlayerFixture,
                            public ::testing::WithParamInterface<s3m::S3mWriter (*)()> {};

TEST_P(PlayerAudioSongTest, SamplesEqualTheRenderersOwnWhateverTheBufferSizes) {
  const s3m::S3mBuildResult built = GetParam()().Build();
  ASSERT_TRUE(built.Ok()) << built.error;
  ASSERT_TRUE(PlayFile(WriteModuleFile(built.bytes, TestName()), {.keepSamples = true}));
  const int sizes[] = {1, 7, 333, 804, 805, 1021, 1024, 4409, 2};
  std::size_t frames = 0;
  for (int round = 0; frames < 3 * kSampleRate; ++round) {
    const int size = sizes[round % std::size(sizes)];
    device_->Advance(size);
    frames += static_cast<std::size_t>(size);
  }
  // The silent lead-in first (three ticks at tempo 137), then the song.
  const auto leadIn = static_cast<std::size_t>(3 * TickFrames(137));
  const std::vector<std::int16_t>& samples = device_->Samples();
  ASSERT_EQ(samples.size(), frames * 2);
  EXPECT_TRUE(std::all_of(samples.begin(),
                          samples.begin() + static_cast<std::ptrdiff_t>(leadIn * 2),
                          [](std::int16_t s) { return s == 0; }));
  const std::vector<std::int16_t> expected = RenderDirectly(built.bytes, (frames - leadIn) * 2);
  ASSERT_EQ(expected.size(), (frames - leadIn) * 2);
  const auto mismatch = std::mismatch(expected.begin(), expected.end(),
                                      samples.begin() + static_cast<std::ptrdiff_t>(leadIn * 2));
  EXPECT_EQ(mismatch.first, expected.end())
      << "first difference at frame " << (mismatch.first - expected.begin()) / 2;
  EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](std::int16_t s) { return s; }));
}

INSTANTIATE_TEST_SUITE_P(, PlayerAudioSongTest, ::testing::Values(&BusySong, &BusyFmSong),
                         [](const ::testing::TestParamInfo<s3m::S3mWriter (*)()>& param) {
                           return std::string(param.param == &BusySong ? "Samples"
                                                                       : "SamplesAndFm");
                         });

// The sound system plays a file saved by Impulse Tracker by the rules the program chose for it.
TEST_F(PlayerAudioTest, TheRulesChosenAreTheRulesPlayed) {
  const s3m::S3mBuildResult built = BusySong().Build();
  ASSERT_TRUE(built.Ok()) << built.error;
  std::vector<std::uint8_t> bytes = built.bytes;
  bytes[0x28] = 0x14;  // Impulse Tracker 2.14
  bytes[0x29] = 0x32;
  const std::size_t frames = 2 * kSampleRate;
  const auto leadIn = static_cast<std::size_t>(3 * TickFrames(137));
  const std::vector<std::int16_t> written = RenderDirectly(bytes, (frames - leadIn) * 2);
  const std::vector<std::int16_t> st3 =
      RenderDirectly(bytes, (frames - leadIn) * 2, st3::RuleChoice::kScreamTracker3);
  ASSERT_FALSE(written == st3) << "the song does not tell the rules apart";
  for (const auto& [rules, expected] : {std::pair{st3::RuleChoice::kAsWritten, &written},
                                        std::pair{st3::RuleChoice::kScreamTracker3, &st3}}) {
    ASSERT_TRUE(PlayFile(WriteModuleFile(bytes, TestName()), {.keepSamples = true}, rules));
    device_->Advance(static_cast<int>(frames));
    const std::vector<std::int16_t>& samples = device_->Samples();
    ASSERT_EQ(samples.size(), frames * 2);
    EXPECT_TRUE(std::equal(expected->begin(),
                           expected->begin() + static_cast<std::ptrdiff_t>((frames - leadIn) * 2),
                           samples.begin() + static_cast<std::ptrdiff_t>(leadIn * 2)))
        << (rules == st3::RuleChoice::kAsWritten ? "as written" : "Scream Tracker 3's rules");
    sound_->StopModule(*module_);
    sound_->FreeModule(module_);
    sound_->SoundClose();
  }
}

bool IsSilent(const std::vector<std::int16_t>& samples, std::size_t fromFrame,
              std::size_t toFrame) {
  return std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(fromFrame * 2),
                     samples.begin() + static_cast<std::ptrdiff_t>(toFrame * 2),
                     [](std::int16_t s) { return s == 0; });
}

TEST_F(PlayerAudioTest, ChannelVolumeZeroSilencesTheChannelUntilItsNextNote) {
  s3m::S3mWriter writer = BasicSong(1);
  writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
  writer.SetEvent(0, 8, 0, Note(s3m::S3mNote(4, 5)));
  ASSERT_TRUE(Play(writer, {.keepSamples = true}));
  PassLeadIn();
  device_->ClearSamples();
  Tick(12);  // row 2
  EXPECT_FALSE(IsSilent(device_->Samples(), 0, 12 * kTickFrames));
  EXPECT_EQ(sound_->SetChannelVolume(0, 0), SoundError::kOk);
  Tick(60);  // to row 12; the note of row 8 starts at tick 48
  // The control reaches the mixer two ticks on (one tick is always rendered ahead), and the
  // channel is heard again once the next note has started.
  EXPECT_TRUE(IsSilent(device_->Samples(), 14 * kTickFrames, 48 * kTickFrames));
  EXPECT_FALSE(IsSilent(device_->Samples(), 50 * kTickFrames, 72 * kTickFrames));
}

// The program silences a key-off channel in every pass; the next note must still be heard
// from its very first tick.
TEST_F(PlayerAudioTest, NoteAfterAKeyOffIsHeardAtOnceThoughTheChannelWasSilenced) {
  s3m::S3mWriter writer = BasicSong(1);
  writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
  writer.SetEvent(0, 2, 0, Note(s3m::kNoteOff, 0));
  writer.SetEvent(0, 4, 0, Note(s3m::S3mNote(4, 5)));
  ASSERT_TRUE(Play(writer, {.keepSamples = true}));
  PassLeadIn();
  device_->ClearSamples();
  for (int tick = 0; tick < 30; ++tick) {
    if (Tick().channels[0].note == kKeyOffNote) {
      sound_->SetChannelVolume(0, 0);
    }
  }
  EXPECT_TRUE(IsSilent(device_->Samples(), 13 * kTickFrames, 24 * kTickFrames));
  EXPECT_FALSE(IsSilent(device_->Samples(), 24 * kTickFrames, 25 * kTickFrames));
}

// The program sets the volume of every channel the status shows keyed off to 0, pass after
// pass. The key-off has cut the sound and set the volume to 0 already, and the player leaves a
// silent channel alone, so sound and status are the same with those calls as without them: a
// plain key-off, one an SDx delays, one the volume column and a slide then try to raise, and
// one right before the next note. Two passes a tick, as the program reads at least.
TEST_F(PlayerAudioTest, SilencingKeyedOffChannelsChangesNothing) {
  s3m::S3mWriter writer = BasicSong(4);
  for (int c = 0; c < 4; ++c) writer.SetEvent(0, 0, c, Note(s3m::S3mNote(4, c)));
  writer.SetEvent(0, 2, 0, Note(s3m::kNoteOff, 0));
  writer.SetEvent(0, 5, 0, Note(s3m::S3mNote(4, 5)));
  writer.SetEvent(0, 2, 1, Note(s3m::kNoteOff, 0, s3m::kEmptyVolume, 'S', 0xD3));
  writer.SetEvent(0, 4, 1, Note(s3m::S3mNote(3, 9)));
  writer.SetEvent(0, 2, 2, Note(s3m::kNoteOff, 0));
  writer.SetEvent(0, 3, 2, {0, s3m::kEmptyNote, 0, 40, s3m::S3mCommand('D'), 0x0F});
  writer.SetEvent(0, 6, 2, Note(s3m::S3mNote(5, 0)));
  writer.SetEvent(0, 3, 3, Note(s3m::kNoteOff, 0));
  writer.SetEvent(0, 4, 3, Note(s3m::S3mNote(4, 7)));
  std::vector<std::int16_t> heard[2];
  std::vector<PlayerStatus> shown[2];
  for (const bool silence : {false, true}) {
    ASSERT_TRUE(Play(writer, {.keepSamples = true}));
    int calls = 0;
    for (int pass = 0; pass < 2 * 60; ++pass) {
      device_->Advance(kTickFrames / 2);
      sound_->GetPlayerStatus(status_);
      shown[silence].push_back(status_);
      for (int c = 0; c < 4; ++c) {
        if (silence && status_.channels[c].note == kKeyOffNote) {
          sound_->SetChannelVolume(c, 0);
          ++calls;
        }
      }
    }
    heard[silence] = device_->Samples();
    if (silence) {
      EXPECT_GT(calls, 20) << "the channels were silenced";
    }
    TearDown();
  }
  EXPECT_EQ(heard[0], heard[1]);
  ASSERT_EQ(shown[0].size(), shown[1].size());
  for (std::size_t pass = 0; pass < shown[0].size(); ++pass) {
    for (int c = 0; c < 4; ++c) {
      const ChannelStatus& without = shown[0][pass].channels[c];
      const ChannelStatus& with = shown[1][pass].channels[c];
      EXPECT_EQ(with.note, without.note) << "pass " << pass << " channel " << c;
      EXPECT_EQ(with.volume, without.volume) << "pass " << pass << " channel " << c;
      EXPECT_EQ(with.volumeBar, without.volumeBar) << "pass " << pass << " channel " << c;
    }
  }
}

TEST_F(PlayerAudioTest, MasterVolumeScalesTheOutput) {
  s3m::S3mWriter writer = BasicSong(1);
  writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
  ASSERT_TRUE(Play(writer, {.keepSamples = true}));
  PassLeadIn();
  device_->ClearSamples();
  Tick(4);
  sound_->SetMasterVolume(0);
  Tick(4);
  EXPECT_FALSE(IsSilent(device_->Samples(), 0, 4 * kTickFrames));
  EXPECT_TRUE(IsSilent(device_->Samples(), 6 * kTickFrames, 8 * kTickFrames));
  EXPECT_EQ(sound_->SetMasterVolume(65), SoundError::kInvalidArguments);
}

std::vector<std::filesystem::path> SharedModules() {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(ORVESTA_SHARED_MODULES)) {
    if (entry.path().extension() == ".s3m") {
      paths.push_back(entry.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The loudest sample of a song's first row, its header's master volume byte and the GUS
// addresses of its instruments set as given.
int FirstRowPeak(std::uint8_t masterVolume, std::uint16_t gusAddress) {
  s3m::S3mWriter writer = BasicSong(1);
  writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
  writer.SetMasterVolume(masterVolume & 0x7F, (masterVolume & 0x80) != 0);
  s3m::S3mBuildResult built = writer.Build();
  const std::size_t orders = built.bytes[0x20] | built.bytes[0x21] << 8;
  const std::size_t header = (built.bytes[0x60 + orders] | built.bytes[0x61 + orders] << 8) * 16u;
  built.bytes[header + 0x28] = static_cast<std::uint8_t>(gusAddress & 0xFF);
  built.bytes[header + 0x29] = static_cast<std::uint8_t>(gusAddress >> 8);
  s3m::Module module;
  std::unique_ptr<TickRenderer> renderer;
  if (s3m::ReadS3m(built.bytes, module) != SoundError::kOk ||
      TickRenderer::Create(module, {.leadIn = false}, renderer) != SoundError::kOk) {
    ADD_FAILURE();
    return 0;
  }
  std::vector<std::int16_t> out(static_cast<std::size_t>(kMaxTickFrames) * 2);
  TickStatus status;
  int peak = 0;
  for (int tick = 0; tick < 6; ++tick) {
    const int frames = renderer->RenderTick(out.data(), status);
    for (int i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::abs(int{out[i]}));
  }
  return peak;
}

// Saved with a Sound Blaster, a song plays at its header's mixing volume, a mono one 8/11 as
// loud; saved with a GUS (its instruments hold addresses in the card's memory), every song
// plays at 48, mono or not.
TEST(PlayerOutput, TheLevelFollowsTheHeaderAndTheCardTheSongWasSavedWith) {
  const double sbStereo48 = FirstRowPeak(0x80 | 48, 0);
  ASSERT_GT(sbStereo48, 0);
  EXPECT_NEAR(FirstRowPeak(0x80 | 24, 0) / sbStereo48, 0.5, 0.02);
  // Mono: in the middle (half where the left channel had 102/128) and 8/11 as loud.
  EXPECT_NEAR(FirstRowPeak(48, 0) / sbStereo48, 0.5 / (102.0 / 128) * 8 / 11, 0.01);
  EXPECT_NEAR(FirstRowPeak(0x80 | 24, 0x37) / sbStereo48, 1.0, 0.02);
  EXPECT_NEAR(FirstRowPeak(48, 0x37) / static_cast<double>(FirstRowPeak(48, 0)), 11.0 / 8, 0.03);
  EXPECT_NEAR(FirstRowPeak(0x80 | 24, 1) / sbStereo48, 0.5, 0.02) << "address 1 is no GUS's";
}

TEST(PlayerRealModules, EachPlaysForSecondsWithSaneStatus) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  const std::vector<std::filesystem::path> paths = SharedModules();
  ASSERT_GE(paths.size(), 4u);
  int played = 0;
  for (const std::filesystem::path& path : paths) {
    SCOPED_TRACE(path.filename().string());
    device::ManualAudioDevice* device = nullptr;
    SoundSystem sound([&device] {
      auto made = std::make_unique<device::ManualAudioDevice>();
      device = made.get();
      return made;
    });
    ASSERT_EQ(sound.SoundInit(), SoundError::kOk);
    std::unique_ptr<s3m::Module> module;
    if (sound.LoadModule(path, module) != SoundError::kOk) {
      continue;  // the deliberately broken files are refused, as they should be
    }
    ASSERT_EQ(sound.PlayModule(*module, 0), SoundError::kOk);
    PlayerStatus status;
    for (int chunk = 0; chunk < 4 * kSampleRate / 1024; ++chunk) {
      device->Advance(1024);
      ASSERT_EQ(sound.GetPlayerStatus(status), SoundError::kOk);
      ASSERT_EQ(status.channelCount, module->channelCount);
      ASSERT_LT(status.row, 64);
      ASSERT_LT(status.position, module->orders.size());
      for (int c = 0; c < status.channelCount; ++c) {
        ASSERT_LE(status.channels[c].volume, 63);
        ASSERT_LE(status.channels[c].volumeBar, 63);
        ASSERT_NE(status.channels[c].note, s3m::kEmptyNote);
        std::int16_t panning = 0;
        ASSERT_EQ(sound.GetChannelPanning(c, panning), SoundError::kOk);
        ASSERT_TRUE((panning >= -64 && panning <= 64) || panning == 128);
      }
    }
    sound.StopModule(*module);
    sound.FreeModule(module);
    sound.SoundClose();
    ++played;
  }
  EXPECT_GE(played, 30);
}

// Left alone, a song plays to the end of its order list and reports loop count 1 there: the
// song time up to that tick is the playing time other players give for these songs.
TEST(PlayerRealModules, SongsReachLoopCountOneAtTheirEnd) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  struct Case {
    const char* file;
    double seconds;  // as xmp and openmpt123 report it
    int lastPosition;
  };
  for (const Case& c : {Case{"mm2flash.s3m", 53.3, 7}, Case{"basket.s3m", 245.1, 33}}) {
    SCOPED_TRACE(c.file);
    s3m::Module module;
    ASSERT_EQ(s3m::LoadS3mFile(std::string(ORVESTA_SHARED_MODULES) + "/" + c.file, module),
              SoundError::kOk);
    std::unique_ptr<Player> player;
    ASSERT_EQ(Player::Create(module, player), SoundError::kOk);
    device::ManualAudioDevice device;
    device.Open();
    device.Attach(player.get());
    PlayerStatus status;
    std::uint64_t lastTick = 0;
    bool rowsStarted = false;  // the silent lead-in is not part of the playing time
    double seconds = 0;
    while (status.loopCount == 0 && seconds < 400) {
      device.Advance(64);
      const std::uint64_t tick = player->ReadStatus(device.FramesPlayed(), status);
      rowsStarted = rowsStarted || status.newRow != 0;
      if (tick != lastTick && rowsStarted) {
        lastTick = tick;
        seconds += 2.5 / status.tempo;
      }
    }
    EXPECT_EQ(status.loopCount, 1);
    EXPECT_EQ(status.position, c.lastPosition);
    EXPECT_EQ(status.row, 63);
    EXPECT_NEAR(seconds, c.seconds, 0.1);
    device.Close();
  }
}

TEST(PlayerSoundSystem, LoadModuleGivesTheReadersCodes) {
  SoundSystem sound([] { return std::make_unique<device::ManualAudioDevice>(); });
  ASSERT_EQ(sound.SoundInit(), SoundError::kOk);
  std::unique_ptr<s3m::Module> module;
  EXPECT_EQ(sound.LoadModule("/nonexistent/song.s3m", module), SoundError::kFileDoesNotExist);
  const std::vector<std::uint8_t> text(2000, 'x');
  EXPECT_EQ(sound.LoadModule(WriteModuleFile(text, "not-a-module"), module),
            SoundError::kInvalidModule);
  EXPECT_EQ(module, nullptr);
}

// An order entry naming a pattern the file lacks plays as empty rows; a song whose entries all
// do has nothing to play, so it is refused as an invalid module, here and in the player.
TEST(PlayerSoundSystem, ASongWhoseOrdersNameNoPatternOfTheFileIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> orders;
    SoundError expected;
  };
  const Case cases[] = {
      {"only-missing", {3}, SoundError::kInvalidModule},
      {"all-missing", {3, 7, 255}, SoundError::kInvalidModule},
      {"one-missing", {0, 3}, SoundError::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s3m::S3mWriter writer = BasicSong(1);
    writer.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
    writer.SetOrders(c.orders);
    const s3m::S3mBuildResult built = writer.Build();
    ASSERT_TRUE(built.Ok()) << built.error;
    SoundSystem sound([] { return std::make_unique<device::ManualAudioDevice>(); });
    ASSERT_EQ(sound.SoundInit(), SoundError::kOk);
    std::unique_ptr<s3m::Module> module;
    EXPECT_EQ(
        sound.LoadModule(WriteModuleFile(built.bytes, std::string("orders-") + c.name), module),
        c.expected);
    s3m::Module read;
    ASSERT_EQ(s3m::ReadS3m(built.bytes, read), SoundError::kOk);
    std::unique_ptr<Player> player;
    EXPECT_EQ(Player::Create(read, player), c.expected);
  }
}

TEST(PlayerSoundSystem, ControlsWithoutAPlayingSongFailAndCloseTwiceIsHarmless) {
  SoundSystem sound([] { return std::make_unique<device::ManualAudioDevice>(); });
  PlayerStatus status;
  EXPECT_NE(sound.GetPlayerStatus(status), SoundError::kOk);
  EXPECT_EQ(sound.SetChannelVolume(0, 0), SoundError::kInvalidChannelNumber);
  s3m::Module module;
  EXPECT_NE(sound.PlayModule(module, 0), SoundError::kOk) << "no device yet";
  ASSERT_EQ(sound.SoundInit(), SoundError::kOk);
  EXPECT_NE(sound.Device(), nullptr);
  EXPECT_EQ(sound.PlayModule(module, 0), SoundError::kInvalidModule) << "no file bytes";
  EXPECT_EQ(sound.SoundClose(), SoundError::kOk);
  EXPECT_EQ(sound.SoundClose(), SoundError::kOk);
  EXPECT_EQ(sound.Device(), nullptr);
}

TEST(PlayerSoundSystem, SoundInitReportsADeviceThatWillNotOpen) {
  SoundSystem sound([] {
    return std::make_unique<device::ManualAudioDevice>(
        device::ManualAudioDevice::Options{.failOpen = true});
  });
  EXPECT_EQ(sound.SoundInit(), SoundError::kHardwareFailure);
  EXPECT_EQ(sound.Device(), nullptr);
  EXPECT_EQ(sound.SoundClose(), SoundError::kOk);
}

// SDL's own environment variable chooses the back end; an unknown one must fail cleanly and
// leave the default factory with the silent device.
TEST(PlayerDevices, SdlHonoursItsDriverVariableAndFallsBackToSilence) {
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  const std::string savedValue = saved ? saved : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    device::SdlAudioDevice sdl;
    EXPECT_EQ(sdl.Open(), SoundError::kHardwareFailure);
    sdl.Close();
    const std::unique_ptr<device::AudioDevice> device = device::DefaultAudioDeviceFactory()();
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->Name(), "silent");
    device->Close();
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    device::SdlAudioDevice sdl;
    ASSERT_EQ(sdl.Open(), SoundError::kOk);
    sdl.Attach(nullptr);
    EXPECT_EQ(sdl.FramesPlayed(), 0u);
    sdl.Close();
    sdl.Close();
  }
  if (saved) {
    setenv("SDL_AUDIODRIVER", savedValue.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
}

TEST(PlayerDevices, SilentDeviceStartsAndStopsWithASource) {
  struct CountingSource : device::AudioSource {
    void RenderAudio(std::int16_t*, int frames) override { rendered += frames; }
    std::atomic<long> rendered{0};
  } source;
  device::SilentAudioDevice device;
  ASSERT_EQ(device.Open(), SoundError::kOk);
  device.Attach(&source);
  device.Attach(nullptr);
  const long afterDetach = source.rendered.load();
  device.Close();
  device.Close();
  EXPECT_EQ(source.rendered.load(), afterDetach) << "no call after Attach(nullptr) returned";
}

}  // namespace
}  // namespace orvesta::sound::testing
