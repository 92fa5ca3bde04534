/*
 * Runs the song by ticks: the flow says which row is due, the channels turn its events into voice
 * and FM controls, and a status is filled from the same state. Channels share song-wide volumes
 * and the flow through one context, so a command on one channel can affect the others. PlayTick
 * therefore works in passes over the channels: read the row, run the commands, collect the
 * controls, take the status, and only then move the flow on and clear the one-tick state. Master
 * volume and jumps asked for from outside are kept until a tick uses them.
 */
#include "sound/st3/Song.h"

#include <algorithm>
#include <utility>

namespace orvesta::sound::st3 {
Song::Song(const s3m::Module& module, const std::vector<mix::Sample>& samples)
    : Song(module, samples, DecideSongSettings(module)) {}

// The context keeps references to this object's own flow and behaviours, so settings_ and flow_
// must stay declared before context_. The parameter has been moved from by then; only settings_
// may be read.
Song::Song(const s3m::Module& module, const std::vector<mix::Sample>& samples,
           SongSettings settings)
    : settings_(std::move(settings)),
      flow_(module, settings_),
      context_{module, samples, flow_, settings_.behaviours,
               LimitsOf(settings_.behaviours.amigaLimits)},
      channelCount_(std::clamp<int>(module.channelCount, 0, kMaxChannels)) {
  context_.globalVolume = settings_.globalVolume;
  for (int c = 0; c < kMaxChannels; ++c) {
    const std::uint8_t setting = module.channelSettings[static_cast<std::size_t>(c)];
    initialPanning_[c] = c < channelCount_ ? settings_.shownPanning[c] : 0;
    channels_[c] = Channel(setting, context_.limits, initialPanning_[c], settings_.soundPanning[c],
                           settings_.behaviours);
  }
}

TickStatus Song::Initial() const {
  TickStatus tick;
  tick.status.channelCount = static_cast<std::uint16_t>(channelCount_);
  tick.status.speed = static_cast<std::uint16_t>(settings_.speed);
  tick.status.tempo = static_cast<std::uint16_t>(settings_.tempo);
  tick.status.position = static_cast<std::uint16_t>(flow_.Position());
  tick.status.pattern = static_cast<std::uint16_t>(flow_.Pattern());
  tick.panning = initialPanning_;
  return tick;
}

// Neither the flow nor a pending jump is touched here; only the tick count advances.
TickStatus Song::LeadInTick() {
  ++ticksPlayed_;
  TickStatus tick = Initial();
  tick.tick = ticksPlayed_;
  tick.jumpsApplied = jumpsApplied_;
  return tick;
}

// This also replaces the meter scale a V command left, until a later row brings another V.
void Song::SetMasterVolume(int volume) {
  context_.masterVolume = std::clamp(volume, 0, 64);
  context_.shownMasterVolume = context_.masterVolume;
}

// A second request before the next tick replaces the first. A negative position counts as no
// request.
void Song::RequestJump(int position, std::uint32_t serial) {
  pendingJump_ = position;
  pendingSerial_ = serial;
}

void Song::SetChannelVolume(int channel, int volume) {
  if (channel >= 0 && channel < channelCount_) {
    channels_[channel].SetProgramVolume(std::clamp(volume, 0, 64));
  }
}

bool Song::ChannelSounding(int channel, bool voiceActive) const {
  return channel >= 0 && channel < channelCount_ && channels_[channel].Sounding(voiceActive);
}

void Song::PlayTick(const std::array<bool, kMaxChannels>& voiceActive,
                    std::array<mix::VoiceControl, kMaxChannels>& voices, TickStatus& status) {
  if (pendingJump_ >= 0) {
    // Landing on an end marker restarts the song, and that counts as reaching its end.
    if (flow_.JumpTo(pendingJump_)) ++loopCount_;
    jumpsApplied_ = pendingSerial_;
    pendingJump_ = -1;
  }
  ++ticksPlayed_;
  flow_.Random().Step();
  // Repetitions of a delayed row do not read its events again, though the channels' commands still
  // run on each of their ticks.
  const bool newRow = flow_.TickInRow() == 0 && !flow_.RepeatingRow();
  if (newRow) {
    ++rowsPlayed_;
    for (int c = 0; c < channelCount_; ++c) {
      const s3m::PatternEvent& event = flow_.Event(c);
      // The meters are scaled by the song's own master volume as soon as its row is read.
      if (event.command == s3m::S3mCommand('V'))
        context_.shownMasterVolume = std::min<int>(event.parameter, 64);
      channels_[c].ReadRow(event, voiceActive[c], context_);
    }
  }
  // The commands of a row run in the order of the pattern's channels (see PatternDelay for
  // the one that goes by the tracker's own order).
  for (int c = 0; c < channelCount_; ++c) {
    channels_[c].RunTick(context_, voiceActive[c]);
  }
  // Voices are read only after every channel's commands have run, so a song-wide volume changed by
  // a later channel reaches the earlier ones in the same tick.
  for (int c = 0; c < channelCount_; ++c) {
    voices[c] = channels_[c].Voice(context_);
    fm_[c] = channels_[c].Fm(context_);
    channels_[c].UpdateMeter();
  }
  // The status must be taken before the flow's EndTick, which may already move to the next row.
  Snapshot(newRow, status);
  status.songEnds = flow_.EndTick();
  if (status.songEnds) {
    ++loopCount_;
    // The count shows on the last tick before the song starts over.
    status.status.loopCount = loopCount_;
  }
  for (int c = 0; c < channelCount_; ++c) {
    channels_[c].EndTick();
  }
}

void Song::Snapshot(bool newRow, TickStatus& tick) const {
  PlayerStatus& status = tick.status;
  status.channelCount = static_cast<std::uint16_t>(channelCount_);
  status.newRow = newRow ? 1 : 0;
  status.speed = static_cast<std::uint16_t>(flow_.Speed());
  status.tempo = static_cast<std::uint16_t>(flow_.Tempo());
  status.position = static_cast<std::uint16_t>(flow_.Position());
  status.pattern = static_cast<std::uint16_t>(flow_.Pattern());
  status.row = static_cast<std::uint16_t>(flow_.Row());
  status.loopCount = loopCount_;
  for (int c = 0; c < kMaxChannels; ++c) {
    ChannelStatus& out = status.channels[static_cast<std::size_t>(c)];
    // The caller may pass in a used status, so entries past the song's channels are cleared.
    if (c >= channelCount_) {
      out = ChannelStatus{};
      tick.panning[c] = 0;
      tick.noteStarted[c] = false;
      continue;
    }
    const ChannelShown& shown = channels_[c].Shown();
    out.rowFlags = shown.rowFlags;
    out.note = shown.note;
    out.instrument = shown.instrument;
    out.volume = static_cast<std::uint8_t>(shown.volume);
    out.command = shown.command;
    out.infoByte = shown.infoByte;
    // Multiplying first keeps the precision: a meter of 48 at master volume 32 gives 1536 / 64 =
    // 24.
    out.volumeBar = static_cast<std::uint8_t>(shown.meter * context_.shownMasterVolume / 64);
    out.commandName = CommandName(shown.command);
    tick.panning[c] = shown.panning;
    tick.noteStarted[c] = shown.started;
  }
  tick.rowsPlayed = rowsPlayed_;
  tick.tick = ticksPlayed_;
  tick.jumpsApplied = jumpsApplied_;
}

}  // namespace orvesta::sound::st3
