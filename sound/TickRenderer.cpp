/*
 * Turns a module into PCM one tick at a time. Create decodes the samples and builds the song rules
 * and mixer on them, then RenderTick hands out silent lead-in ticks until they run out. From then
 * on each tick asks the mixer which voices still sound, lets the song decide the tick from that,
 * and passes the resulting controls to the mixer and, where built in, the FM synth. The controls
 * and status stay in the shared State, so the query methods describe the tick rendered last.
 */
#include "sound/TickRenderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "sound/mix/Mixer.h"
#include "sound/mix/Sample.h"
#include "sound/st3/Song.h"
#if ORVESTA_OPL
#include "sound/opl/Synth.h"
static_assert(orvesta::sound::opl::Chip::kMaxFrames >= orvesta::sound::kMaxTickFrames,
              "the FM chip renders a whole tick at once");
#endif

namespace orvesta::sound {
struct TickRenderer::State {
  State(const s3m::Module& module, const st3::SongSettings& settings,
        [[maybe_unused]] opl::Emulator emulator)
      : samples(mix::DecodeSamples(module, settings.behaviours.stereoSamples)),
        song(module, samples, settings),
        mixer(kMaxChannels)
#if ORVESTA_OPL
        ,
        synth(emulator)
#endif
  {
  }

  // Must stay declared before song, whose constructor is given them: members are built in
  // declaration order.
  std::vector<mix::Sample> samples;
  st3::Song song;
  mix::Mixer mixer;
#if ORVESTA_OPL
  opl::Synth synth;
#endif
  std::array<mix::VoiceControl, kMaxChannels> voices{};
  std::array<bool, kMaxChannels> active{};
  int leadInTicks = 0;
  int leadInLeft = 0;
  int leadInTickFrames = 0;
  TickStatus lastStatus;
};

TickRenderer::TickRenderer() = default;
TickRenderer::~TickRenderer() = default;

SoundError TickRenderer::Create(const s3m::Module& module, Options options,
                                std::unique_ptr<TickRenderer>& renderer) {
  std::unique_ptr<TickRenderer> made(new TickRenderer());
  made->state_ = std::make_unique<State>(module, st3::DecideSongSettings(module, options.rules),
                                         options.emulator);
  State& state = *made->state_;
  // The caller's renderer is assigned only at the end, so a refused module leaves it as it was.
  if (!state.song.Playable()) {
    return SoundError::kInvalidModule;
  }
  state.mixer.SetOutput(state.song.Settings().mixingVolume, state.song.Settings().stereo);
  // Before the first tick the song's speed is still its starting one.
  state.leadInTicks = options.leadIn ? state.song.Speed() : 0;
  state.leadInLeft = state.leadInTicks;
  state.leadInTickFrames = TickFrames(state.song.Tempo());
  // Seeded here so that SongEnded has a status to read before the first tick.
  state.lastStatus = state.song.Initial();
  renderer = std::move(made);
  return SoundError::kOk;
}

int TickRenderer::RenderTick(std::int16_t* out, TickStatus& status) {
  State& state = *state_;
  // With a starting speed of 6, the first six calls end here and PlayTick first runs on the
  // seventh.
  if (state.leadInLeft > 0) {
    --state.leadInLeft;
    status = state.song.LeadInTick();
    state.lastStatus = status;
    std::memset(out, 0,
                static_cast<std::size_t>(state.leadInTickFrames) * 2 * sizeof(std::int16_t));
    return state.leadInTickFrames;
  }
  // Read before PlayTick, so the song sees which voices outlasted the previous tick's render.
  for (int c = 0; c < state.song.ChannelCount(); ++c) {
    state.active[c] = state.mixer.VoiceActive(c);
  }
  state.song.PlayTick(state.active, state.voices, status);
  state.lastStatus = status;
  // Taken after PlayTick, so the length follows the tempo the song holds once this tick is played.
  const int frames = TickFrames(state.song.Tempo());
  state.mixer.SetTickFrames(frames);
  for (int c = 0; c < state.song.ChannelCount(); ++c) {
    state.mixer.Control(c, state.voices[c]);
  }
  state.mixer.Render(out, frames);
#if ORVESTA_OPL
  for (int c = 0; c < state.song.ChannelCount(); ++c) {
    const int fmChannel = state.song.FmChannel(c);
    if (fmChannel >= 0) state.synth.Control(fmChannel, state.song.Fm(c));
  }
  // Comes after the mixer's Render, as the FM sound is added to the samples already in out.
  state.synth.MixInto(out, frames);
#endif
  return frames;
}

const st3::SongSettings& TickRenderer::Settings() const {
  return state_->song.Settings();
}

bool TickRenderer::SongEnded() const {
  return state_->lastStatus.status.loopCount > 0;
}

void TickRenderer::SetMasterVolume(int volume) {
  state_->song.SetMasterVolume(volume);
}

void TickRenderer::SetPlayPosition(int position, std::uint32_t serial) {
  state_->song.RequestJump(position, serial);
}

void TickRenderer::SetChannelVolume(int channel, int volume) {
  state_->song.SetChannelVolume(channel, volume);
}

int TickRenderer::ChannelCount() const {
  return state_->song.ChannelCount();
}

bool TickRenderer::ChannelSounding(int channel) const {
  return state_->song.ChannelSounding(channel, state_->mixer.VoiceActive(channel));
}

TickRenderer::VoiceState TickRenderer::Voice(int channel) const {
  if (channel < 0 || channel >= state_->song.ChannelCount()) {
    return {};
  }
  const mix::VoiceControl& voice = state_->voices[static_cast<std::size_t>(channel)];
  const bool active = state_->mixer.VoiceActive(channel);
  // The control outlives its sample, so an ended voice reports zeros instead of the last values it
  // was given.
  return {active ? voice.frequency : 0.0, active ? voice.volume : 0.0, active};
}

TickRenderer::FmState TickRenderer::Fm(int channel) const {
  // The range test comes first, so FmChannel is never asked about a channel outside the song.
  if (channel < 0 || channel >= state_->song.ChannelCount() ||
      state_->song.FmChannel(channel) < 0) {
    return {};
  }
  const opl::FmControl& fm = state_->song.Fm(channel);
  return {fm.frequency, fm.level, fm.keyOn, fm.trigger};
}

int TickRenderer::LeadInTickFrames() const {
  return state_->leadInTickFrames;
}

int TickRenderer::LeadInTicks() const {
  return state_->leadInTicks;
}

}  // namespace orvesta::sound
