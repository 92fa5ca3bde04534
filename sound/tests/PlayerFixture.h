#pragma once
// A song built in code, played through the real player on a hand-advanced device, one tick at
// a time. Songs keep tempo 125, where every tick is exactly 882 frames long.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sound/Player.h"
#include "sound/SoundSystem.h"
#include "sound/TickRenderer.h"
#include "sound/device/ManualAudioDevice.h"
#include "sound/s3m/S3mReader.h"
#include "sound/s3m/S3mWriter.h"
#include "sound/st3/SongSettings.h"

namespace orvesta::sound::testing {

inline constexpr int kTickFrames = TickFrames(125);

// A looping square wave, loud enough that a silenced channel is easy to tell.
inline s3m::S3mInstrument SquareInstrument(std::uint8_t volume = 64) {
  s3m::S3mInstrument instrument;
  instrument.name = "square";
  for (int i = 0; i < 64; ++i) {
    instrument.data.push_back(static_cast<std::int16_t>((i / 16) % 2 ? 100 : -100));
  }
  instrument.loop = true;
  instrument.loopEnd = 64;
  instrument.volume = volume;
  return instrument;
}

// A writer with `channels` channels, one square instrument and `patterns` empty patterns
// played in order.
inline s3m::S3mWriter BasicSong(int channels = 4, int patterns = 1) {
  s3m::S3mWriter writer;
  writer.SetSongName("player test");
  writer.EnableChannels(channels);
  writer.AddInstrument(SquareInstrument());
  std::vector<std::uint8_t> orders;
  for (int p = 0; p < patterns; ++p) {
    orders.push_back(static_cast<std::uint8_t>(writer.AddPattern()));
  }
  writer.SetOrders(orders);
  return writer;
}

inline s3m::PatternEvent Note(std::uint8_t note, std::uint8_t instrument = 1,
                              std::uint8_t volume = s3m::kEmptyVolume, char command = 0,
                              std::uint8_t parameter = 0) {
  return {0,        note, instrument, volume, command ? s3m::S3mCommand(command) : std::uint8_t{0},
          parameter};
}
inline s3m::PatternEvent Command(char command, std::uint8_t parameter) {
  return {0, s3m::kEmptyNote, 0, s3m::kEmptyVolume, s3m::S3mCommand(command), parameter};
}

// Writes the module to a file of its own so it goes through LoadModule like a song does.
inline std::filesystem::path WriteModuleFile(const std::vector<std::uint8_t>& bytes,
                                             const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::path(ORVESTA_BINARY_DIR) / "tests" / "player-fixtures";
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / (name + ".s3m");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path;
}

// The volume the mixer plays one channel at (0 while silent) on each of the song's first
// ticks, from its first row: what is heard, to hold the status against.
inline std::vector<int> HeardVolumes(const std::vector<std::uint8_t>& bytes, int channel,
                                     int ticks) {
  std::vector<int> volumes;
  s3m::Module module;
  std::unique_ptr<TickRenderer> renderer;
  if (s3m::ReadS3m(bytes, module) != SoundError::kOk ||
      TickRenderer::Create(module, {.leadIn = false}, renderer) != SoundError::kOk) {
    return volumes;
  }
  std::vector<std::int16_t> out(static_cast<std::size_t>(kMaxTickFrames) * 2);
  TickStatus status;
  while (static_cast<int>(volumes.size()) < ticks) {
    renderer->RenderTick(out.data(), status);
    volumes.push_back(static_cast<int>(std::lround(renderer->Voice(channel).volume)));
  }
  return volumes;
}

// The status of each of the first `ticks` ticks a module plays (its lead-in included), at any
// tempo: the device moves on in steps shorter than any tick and each new tick is kept.
inline std::vector<PlayerStatus> StatusOfEachTick(const std::filesystem::path& path, int ticks) {
  std::vector<PlayerStatus> statuses;
  s3m::Module module;
  std::unique_ptr<Player> player;
  if (s3m::LoadS3mFile(path, module) != SoundError::kOk ||
      Player::Create(module, player) != SoundError::kOk) {
    ADD_FAILURE() << "cannot play " << path;
    return statuses;
  }
  device::ManualAudioDevice device;
  device.Open();
  device.Attach(player.get());
  std::uint64_t lastTick = 0;
  PlayerStatus status;
  while (static_cast<int>(statuses.size()) < ticks && device.FramesPlayed() < 600 * kSampleRate) {
    device.Advance(64);
    const std::uint64_t tick = player->ReadStatus(device.FramesPlayed(), status);
    if (tick != lastTick) {
      lastTick = tick;
      statuses.push_back(status);
    }
  }
  device.Close();
  return statuses;
}

class PlayerFixture : public ::testing::Test {
 protected:
  // Loads and starts the song; false (with a test failure) when any step fails.
  bool Play(const s3m::S3mWriter& writer, device::ManualAudioDevice::Options options = {}) {
    const s3m::S3mBuildResult built = writer.Build();
    EXPECT_TRUE(built.Ok()) << built.error;
    bytes_ = built.bytes;
    return built.Ok() && PlayFile(WriteModuleFile(built.bytes, TestName()), options);
  }

  bool PlayFile(const std::filesystem::path& path, device::ManualAudioDevice::Options options = {},
                st3::RuleChoice rules = st3::RuleChoice::kAsWritten) {
    sound_ = std::make_unique<SoundSystem>([this, options]() {
      auto device = std::make_unique<device::ManualAudioDevice>(options);
      device_ = device.get();
      return device;
    });
    EXPECT_EQ(sound_->SoundInit(), SoundError::kOk);
    const SoundError loaded = sound_->LoadModule(path, module_);
    EXPECT_EQ(loaded, SoundError::kOk) << path;
    if (loaded != SoundError::kOk) {
      return false;
    }
    sound_->ChooseRules(rules);
    EXPECT_EQ(sound_->PlayModule(*module_, 0), SoundError::kOk);
    return true;
  }

  void TearDown() override {
    if (sound_) {
      if (module_) {
        sound_->StopModule(*module_);
        sound_->FreeModule(module_);
      }
      sound_->SoundClose();
    }
  }

  // Plays one more tick and returns the status the screen would see.
  const PlayerStatus& Tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      device_->Advance(kTickFrames);
    }
    sound_->GetPlayerStatus(status_);
    return status_;
  }
  const ChannelStatus& Channel(int channel) const { return status_.channels.at(channel); }

  // Plays the silent ticks before the first row (as many as the starting speed), so the next
  // Tick plays row 0.
  void PassLeadIn() { Tick(st3::DecideSongSettings(*module_).speed); }

  static std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    return name;
  }

  std::unique_ptr<SoundSystem> sound_;
  device::ManualAudioDevice* device_ = nullptr;
  std::unique_ptr<s3m::Module> module_;
  std::vector<std::uint8_t> bytes_;  // the song Play built
  PlayerStatus status_;
};

}  // namespace orvesta::sound::testing
