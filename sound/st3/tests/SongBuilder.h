#pragma once
// Small songs built in code for the rules' tests: written as a file, read back by our reader
// (so the header fields are the ones a file gives), and played tick by tick by a Song.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/mix/Sample.h"
#include "sound/s3m/S3mReader.h"
#include "sound/s3m/S3mWriter.h"
#include "sound/st3/Song.h"

namespace orvesta::sound::st3::testing {

inline s3m::S3mInstrument LoopedInstrument(std::uint8_t volume = 64, std::uint32_t c2spd = 8363) {
  s3m::S3mInstrument instrument;
  instrument.name = "tone";
  for (int i = 0; i < 256; ++i) {
    instrument.data.push_back(static_cast<std::int16_t>((i / 8) % 2 ? 60 : -60));
  }
  instrument.loop = true;
  instrument.loopBegin = 64;
  instrument.loopEnd = 256;
  instrument.volume = volume;
  instrument.c2spd = c2spd;
  return instrument;
}

inline s3m::S3mInstrument ShortInstrument(std::uint32_t length) {
  s3m::S3mInstrument instrument = LoopedInstrument();
  instrument.data.resize(length);
  instrument.loop = false;
  instrument.loopBegin = instrument.loopEnd = 0;
  return instrument;
}

// `channels` channels (left, right, ...), the looped instrument as 1, one empty pattern.
inline s3m::S3mWriter Song(int channels = 1) {
  s3m::S3mWriter writer;
  writer.EnableChannels(channels);
  writer.AddInstrument(LoopedInstrument());
  writer.SetOrders({static_cast<std::uint8_t>(writer.AddPattern())});
  return writer;
}

inline s3m::PatternEvent Event(std::uint8_t note, std::uint8_t instrument, std::uint8_t volume,
                               char command, std::uint8_t parameter) {
  return {0,        note, instrument, volume, command ? s3m::S3mCommand(command) : std::uint8_t{0},
          parameter};
}
inline s3m::PatternEvent Cmd(char command, std::uint8_t parameter) {
  return Event(s3m::kEmptyNote, 0, s3m::kEmptyVolume, command, parameter);
}
inline s3m::PatternEvent NoteOn(std::uint8_t note, char command = 0, std::uint8_t parameter = 0) {
  return Event(note, 1, s3m::kEmptyVolume, command, parameter);
}

// A song played by the rules alone, every voice taken as still playing unless told otherwise.
class SongRun {
 public:
  // headerFlags and trackerVersion overwrite the written header's (when not negative).
  explicit SongRun(const s3m::S3mWriter& writer, int headerFlags = -1, int trackerVersion = -1) {
    s3m::S3mBuildResult built = writer.Build();
    EXPECT_TRUE(built.Ok()) << built.error;
    if (headerFlags >= 0) built.bytes.at(0x26) = static_cast<std::uint8_t>(headerFlags);
    if (trackerVersion >= 0) {
      built.bytes.at(0x28) = static_cast<std::uint8_t>(trackerVersion & 0xFF);
      built.bytes.at(0x29) = static_cast<std::uint8_t>(trackerVersion >> 8);
    }
    EXPECT_EQ(s3m::ReadS3m(built.bytes, module_), SoundError::kOk);
    samples_ = mix::DecodeSamples(module_);
    song_ = std::make_unique<st3::Song>(module_, samples_);
    active_.fill(true);
  }

  const TickStatus& Tick() {
    song_->PlayTick(active_, voices_, status_);
    return status_;
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) Tick();
  }
  const mix::VoiceControl& Voice(int channel) const { return voices_.at(channel); }
  const ChannelStatus& Shown(int channel) const { return status_.status.channels.at(channel); }
  // The period the voice plays at, from its frequency (0 while silent).
  int Period(int channel) const {
    const double frequency = voices_.at(channel).frequency;
    return frequency > 0 ? static_cast<int>(8363.0 * 1712.0 / frequency + 0.5) : 0;
  }
  void SetActive(int channel, bool active) { active_.at(channel) = active; }
  st3::Song& Rules() { return *song_; }
  const s3m::Module& module() const { return module_; }

 private:
  s3m::Module module_;
  std::vector<mix::Sample> samples_;
  std::unique_ptr<st3::Song> song_;
  std::array<bool, kMaxChannels> active_{};
  std::array<mix::VoiceControl, kMaxChannels> voices_{};
  TickStatus status_;
};

}  // namespace orvesta::sound::st3::testing
