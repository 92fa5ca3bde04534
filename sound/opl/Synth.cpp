#include "sound/opl/Synth.h"

#include <algorithm>
#include <cmath>

namespace orvesta::sound::opl {
namespace {

// The register offset of each channel's first operator (the modulator); its carrier is 3 on.
constexpr std::array<int, kMelodicChannels> kFirstOperator = {0, 1, 2, 8, 9, 10, 16, 17, 18};
constexpr int kCarrierOffset = 3;
constexpr int kKeyOnBit = 0x20;
// The rhythm register: the mode's bit and each drum's key.
constexpr int kRhythmRegister = 0xBD;
constexpr int kRhythmMode = 0x20;

// Which of a patch's operator bytes an operator takes: the modulator's (even) or the
// carrier's (odd), or both for a two-operator voice.
enum class Role { kModulator, kCarrier, kBoth };

// Where an FM channel sounds on the chip. The bass drum is channel 6 with both operators; the
// other drums each have one operator of channel 7 or 8 and share that channel's pitch: the
// hi-hat channel 7's modulator, the snare its carrier, the tom channel 8's modulator, the
// cymbal its carrier.
struct Voice {
  int channel;    // the chip channel: its pitch and connection registers
  int operator_;  // the register offset of the voice's (first) operator
  Role role;
  int drumKey;  // the key's bit in the rhythm register; 0 for a melodic voice
};

constexpr Voice VoiceOf(int channel) {
  switch (channel) {
    case kBassDrum:
      return {6, 0x10, Role::kBoth, 0x10};
    case kSnare:
      return {7, 0x14, Role::kCarrier, 0x08};
    case kTom:
      return {8, 0x12, Role::kModulator, 0x04};
    case kCymbal:
      return {8, 0x15, Role::kCarrier, 0x02};
    case kHiHat:
      return {7, 0x11, Role::kModulator, 0x01};
    default:
      return {channel, kFirstOperator[static_cast<std::size_t>(channel)], Role::kBoth, 0};
  }
}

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
  rhythm_ = false;
  drumKeys_ = 0;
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
  const Voice voice = VoiceOf(channel);
  if (voice.role != Role::kBoth) {
    const auto levelByte = patch[voice.role == Role::kModulator ? 2 : 3];
    chip_.Write(0x40 + voice.operator_, ScaledLevel(levelByte, state.level));
    return;
  }
  // With the additive connection the modulator is heard too, so both follow the volume.
  const bool additive = (patch[10] & 1) != 0;
  chip_.Write(0x40 + voice.operator_, additive ? ScaledLevel(patch[2], state.level) : patch[2]);
  chip_.Write(0x40 + voice.operator_ + kCarrierOffset, ScaledLevel(patch[3], state.level));
}

void Synth::WriteConnection(int channel, const State& state) {
  const Voice voice = VoiceOf(channel);
  const int feedback = (*state.patch)[10] & 0x0F;
  if (voice.role == Role::kBoth) {
    chip_.Write(0xC0 + voice.channel, Outputs(state.panning) | feedback);
  } else if (voice.role == Role::kModulator) {
    // The feedback is the modulator's; the two drums of a chip channel sound in the middle.
    chip_.Write(0xC0 + voice.channel, Outputs(kCentre) | (feedback & 0x0E));
  }
}

void Synth::WriteKey(int channel, const State& state) {
  const Voice voice = VoiceOf(channel);
  chip_.Write(0xA0 + voice.channel, state.frequencyBits & 0xFF);
  if (voice.drumKey == 0) {
    chip_.Write(0xB0 + voice.channel, (state.keyOn ? kKeyOnBit : 0) | (state.frequencyBits >> 8));
    return;
  }
  // A drum's key is its bit in the rhythm register, not the channel's.
  chip_.Write(0xB0 + voice.channel, state.frequencyBits >> 8);
  drumKeys_ = state.keyOn ? drumKeys_ | voice.drumKey : drumKeys_ & ~voice.drumKey;
  chip_.Write(kRhythmRegister, kRhythmMode | drumKeys_);
}

// The drums take channels 6..8 from the melody, for the rest of the song: their notes are
// released and their controls left unheard.
void Synth::StartRhythm() {
  rhythm_ = true;
  for (int channel = 6; channel < kMelodicChannels; ++channel) {
    State& state = channels_[static_cast<std::size_t>(channel)];
    if (state.keyOn) {
      state.keyOn = false;
      WriteKey(channel, state);
    }
    state.patch = nullptr;
  }
  chip_.Write(0xC0 + 7, Outputs(kCentre));
  chip_.Write(0xC0 + 8, Outputs(kCentre));
  chip_.Write(kRhythmRegister, kRhythmMode);
}

void Synth::Control(int channel, const FmControl& control) {
  if (channel < 0 || channel >= kFmChannels) return;
  if (channel >= kMelodicChannels && !rhythm_) StartRhythm();
  if (rhythm_ && channel >= 6 && channel < kMelodicChannels) return;
  if (control.patch == nullptr) return;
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
    const Voice voice = VoiceOf(channel);
    for (int op = 0; op < 2; ++op) {
      if ((op == 0 && voice.role == Role::kCarrier) ||
          (op == 1 && voice.role == Role::kModulator)) {
        continue;
      }
      const int at =
          voice.role == Role::kBoth ? voice.operator_ + op * kCarrierOffset : voice.operator_;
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
