#pragma once
// A whole song under Scream Tracker 3's rules, one tick at a time: the flow, every channel,
// the song-wide volumes, and the status of each tick read from that same state.

#include <array>
#include <cstdint>
#include <vector>

#include "sound/TickStatus.h"
#include "sound/mix/Sample.h"
#include "sound/mix/VoiceControl.h"
#include "sound/s3m/Module.h"
#include "sound/st3/Channel.h"
#include "sound/st3/SongFlow.h"
#include "sound/st3/SongSettings.h"

namespace orvesta::sound::st3 {

class Song {
 public:
  // module and samples must outlive the song.
  Song(const s3m::Module& module, const std::vector<mix::Sample>& samples);
  // With settings decided already (DecideSongSettings for the module, with the rules chosen).
  Song(const s3m::Module& module, const std::vector<mix::Sample>& samples, SongSettings settings);

  bool Playable() const { return flow_.Playable(); }
  int ChannelCount() const { return channelCount_; }
  int Speed() const { return flow_.Speed(); }
  int Tempo() const { return flow_.Tempo(); }
  std::uint16_t LoopCount() const { return loopCount_; }
  const SongSettings& Settings() const { return settings_; }

  // The status before anything has played: every channel zero.
  TickStatus Initial() const;
  // One of the silent ticks before the first row: the initial status, counted as played.
  TickStatus LeadInTick();
  // Plays one tick: the voice control of each channel and the tick's status. voiceActive: the
  // mixer still plays a sample on the channel (it has not run out).
  void PlayTick(const std::array<bool, kMaxChannels>& voiceActive,
                std::array<mix::VoiceControl, kMaxChannels>& voices, TickStatus& status);

  // The FM control of an AdLib channel for the tick played last, and the chip channel it
  // goes to (-1 for the channels that play samples).
  const opl::FmControl& Fm(int channel) const { return fm_[channel]; }
  int FmChannel(int channel) const { return channels_[channel].FmChannel(); }

  void SetMasterVolume(int volume);
  // Taken in at the start of the next tick; `serial` is reported from then on.
  void RequestJump(int position, std::uint32_t serial);
  void SetChannelVolume(int channel, int volume);
  bool ChannelSounding(int channel, bool voiceActive) const;

 private:
  void Snapshot(bool newRow, TickStatus& status) const;

  SongSettings settings_;
  SongFlow flow_;
  SongContext context_;
  int channelCount_ = 0;
  std::array<Channel, kMaxChannels> channels_{};
  std::array<opl::FmControl, kMaxChannels> fm_{};
  std::array<std::int16_t, kMaxChannels> initialPanning_{};

  std::uint16_t loopCount_ = 0;
  std::uint64_t rowsPlayed_ = 0;
  std::uint64_t ticksPlayed_ = 0;
  std::uint32_t jumpsApplied_ = 0;
  int pendingJump_ = -1;
  std::uint32_t pendingSerial_ = 0;
};

}  // namespace orvesta::sound::st3
