#include "sound/opl/Synth.h"

#include <algorithm>
#include <cmath>

namespace orvesta::sound::opl {
namespace {

// The register offset of each channel's first operator (the modulator); its carrier is 3 on.
constexpr std::array<int, kMelodicChannels> kModulator = {0, 1, 2, 8, 9, 10, 16, 17, 18};
constexpr int kCarrierOffset = 3;
constexpr int kKeyOnBit = 0x20;
constexpr int kWaveformSelectEnable = 0x20;
// The chip runs as an OPL3, so that the four waveforms beyond the OPL2's, which OpenMPT lets
// an instrument choose, sound as written, and a channel can sound on one side only.
constexpr int kOpl3Enable = 0x105;
constexpr int kLeftOutput = 0x10;
constexpr int kRightOutput = 0x20;

// An OPL3 channel sounds left, right or on both: the middle third of the panning is both.
int Outputs(int panning) {
  if (panning == kCentre) return kLeftOutput | kRightOutput;
  int outputs = 0;
  if (panning <= 21) outputs |= kLeftOutput;
  if (panning >= -21) outputs |= kRightOutput;
  return outputs;
}
// The chip's frames reach 16 bits at full scale for one loud channel; against a sample at
// full scale and full volume this is the level the reference player gives them (measured on
// the FM test cases: the median window level of our render against its).
constexpr std::int32_t kGainBits = 16;
constexpr std::int32_t kGain = 72900;  // out of 1 << kGainBits
// The largest chip value of a tick that counts as silence: a released chip still gives a few
// units (a modulator that never releases goes on through a carrier at full attenuation).
constexpr std::int32_t kIdleOutput = 32;  // 60 dB below full scale

}  // namespace

Synth::Synth(Emulator emulator) : chip_(emulator), frames_(2 * Chip::kMaxFrames) {
  Reset();
}

void Synth::Reset() {
  chip_.Reset();
  chip_.Write(0x01, kWaveformSelectEnable);
  chip_.Write(kOpl3Enable, 1);
  channels_ = {};
  used_ = false;
  lastTickSilent_ = false;
}

bool Synth::Resting() const {
  if (!lastTickSilent_) return false;
  return std::none_of(channels_.begin(), channels_.end(),
                      [](const State& state) { return state.keyOn; });
}

int Synth::FrequencyBits(double hertz) {
  if (hertz <= 0) return 0;
  // The lowest block whose F-number still fits in ten bits: the finest steps of pitch.
  for (int block = 0; block < 8; ++block) {
    const double fnumber = hertz * static_cast<double>(1 << (20 - block)) / kChipRate;
    const long rounded = std::lround(fnumber);
    if (rounded <= 1023) return block << 10 | static_cast<int>(rounded);
  }
  return 7 << 10 | 1023;
}

std::uint8_t Synth::ScaledLevel(std::uint8_t levelByte, int level) {
  level = std::clamp(level, 0, 63);
  if (level == 63) return levelByte;
  const int scale = level > 0 ? level + 1 : 0;
  const int attenuation = 63 - (63 - (levelByte & 0x3F)) * scale / 64;
  return static_cast<std::uint8_t>((levelByte & 0xC0) | attenuation);
}

void Synth::WriteLevel(int channel, const State& state) {
  const Patch& patch = *state.patch;
  const int modulator = kModulator[static_cast<std::size_t>(channel)];
  // With the additive connection the modulator is heard too, so both follow the volume.
  const bool additive = (patch[10] & 1) != 0;
  chip_.Write(0x40 + modulator, additive ? ScaledLevel(patch[2], state.level) : patch[2]);
  chip_.Write(0x40 + modulator + kCarrierOffset, ScaledLevel(patch[3], state.level));
}

void Synth::WriteConnection(int channel, const State& state) {
  chip_.Write(0xC0 + channel, Outputs(state.panning) | ((*state.patch)[10] & 0x0F));
}

void Synth::WriteKey(int channel, const State& state) {
  chip_.Write(0xA0 + channel, state.frequencyBits & 0xFF);
  chip_.Write(0xB0 + channel, (state.keyOn ? kKeyOnBit : 0) | (state.frequencyBits >> 8));
}

void Synth::Control(int channel, const FmControl& control) {
  if (channel < 0 || channel >= kMelodicChannels || control.patch == nullptr) return;
  State& state = channels_[static_cast<std::size_t>(channel)];
  const int frequencyBits =
      control.frequency > 0 ? FrequencyBits(control.frequency) : state.frequencyBits;
  if (control.trigger) {
    used_ = true;
    lastTickSilent_ = false;
    // The key is released first, so that pressing it again starts the envelope over.
    if (state.keyOn) {
      state.keyOn = false;
      WriteKey(channel, state);
    }
    state.patch = control.patch;
    const Patch& patch = *control.patch;
    const int modulator = kModulator[static_cast<std::size_t>(channel)];
    for (int op = 0; op < 2; ++op) {
      const int at = modulator + op * kCarrierOffset;
      chip_.Write(0x20 + at, patch[static_cast<std::size_t>(op)]);
      chip_.Write(0x60 + at, patch[static_cast<std::size_t>(4 + op)]);
      chip_.Write(0x80 + at, patch[static_cast<std::size_t>(6 + op)]);
      chip_.Write(0xE0 + at, patch[static_cast<std::size_t>(8 + op)] & 7);
    }
    state.panning = control.panning;
    WriteConnection(channel, state);
    state.level = -1;
  }
  if (state.patch == nullptr) return;
  if (control.panning != state.panning) {
    state.panning = control.panning;
    WriteConnection(channel, state);
  }
  if (control.level != state.level) {
    state.level = control.level;
    WriteLevel(channel, state);
  }
  if (frequencyBits != state.frequencyBits || control.keyOn != state.keyOn) {
    state.frequencyBits = frequencyBits;
    state.keyOn = control.keyOn;
    WriteKey(channel, state);
  }
}

void Synth::MixInto(std::int16_t* out, int frames) {
  if (!used_ || Resting()) return;
  frames = std::clamp(frames, 0, Chip::kMaxFrames);
  chip_.Render(frames_.data(), frames);
  std::int32_t loudest = 0;
  for (int i = 0; i < 2 * frames; ++i) {
    const std::int32_t chip = frames_[static_cast<std::size_t>(i)];
    loudest = std::max(loudest, chip < 0 ? -chip : chip);
    const std::int32_t value = (chip * kGain) >> kGainBits;
    out[i] = static_cast<std::int16_t>(std::clamp(out[i] + value, -32768, 32767));
  }
  lastTickSilent_ = loudest <= kIdleOutput;
}

}  // namespace orvesta::sound::opl
