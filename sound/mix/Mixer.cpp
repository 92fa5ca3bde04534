#include "sound/mix/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound/OutputFormat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvesta::sound::mix {

namespace {

// Frames mixed at a time: the sums of one chunk stay in the first-level cache.
constexpr int kChunkFrames = 512;
constexpr int kRampBits = 16;
// The interpolation weight's bits: with 14, the weight and its complement to one are both
// 16-bit values, so the vector code weighs a pair of frames in one multiply-add.
constexpr int kFractionBits = 14;

constexpr std::uint64_t FixedFrames(std::uint32_t frames) {
  return std::uint64_t{frames} << 32;
}

// One interpolated frame at `position`.
inline std::int32_t FrameAt(const std::int16_t* data, std::uint64_t position) {
  const std::size_t index = static_cast<std::size_t>(position >> 32);
  const auto weight =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(position) >> (32 - kFractionBits));
  const std::int32_t first = data[index];
  return first + (((data[index + 1] - first) * weight) >> kFractionBits);
}

#if defined(__SSE2__)
// The frame at `position` and the next one, in the low 32 bits.
inline __m128i LoadPair(const std::int16_t* data, std::uint64_t position) {
  int pair = 0;
  std::memcpy(&pair, data + static_cast<std::size_t>(position >> 32), sizeof pair);
  return _mm_cvtsi32_si128(pair);
}
#endif

// Sums `frames` interpolated frames at a fixed gain into mix; returns the new position.
std::uint64_t MixSteady(const std::int16_t* data, std::uint64_t position, std::uint64_t step,
                        std::int32_t left, std::int32_t right, std::int32_t* mix, int frames) {
  int i = 0;
#if defined(__SSE2__)
  // Four frames at a time: each frame's two neighbours come in one 32-bit load and are
  // weighed in one multiply-add; the gains are 16-bit (below 1 with at most 14 fraction
  // bits), so each side's product is put together from the low and high halves of 16-bit
  // multiplies. The result equals the plain loop's below.
  const __m128i gains =
      _mm_set_epi16(static_cast<short>(right), static_cast<short>(left), static_cast<short>(right),
                    static_cast<short>(left), static_cast<short>(right), static_cast<short>(left),
                    static_cast<short>(right), static_cast<short>(left));
  const auto stepFraction = static_cast<std::uint32_t>(step);
  __m128i fractions =
      _mm_set_epi32(static_cast<int>(static_cast<std::uint32_t>(position) + 3 * stepFraction),
                    static_cast<int>(static_cast<std::uint32_t>(position) + 2 * stepFraction),
                    static_cast<int>(static_cast<std::uint32_t>(position) + stepFraction),
                    static_cast<int>(static_cast<std::uint32_t>(position)));
  const __m128i fractionStep = _mm_set1_epi32(static_cast<int>(4 * stepFraction));
  const __m128i one = _mm_set1_epi32(1 << kFractionBits);
  for (; i + 4 <= frames; i += 4) {
    // Put together in registers: stored to memory and read back as one vector, the four
    // loads would wait for the stores.
    const __m128i pair0 = LoadPair(data, position);
    const __m128i pair1 = LoadPair(data, position + step);
    const __m128i pair2 = LoadPair(data, position + 2 * step);
    const __m128i pair3 = LoadPair(data, position + 3 * step);
    position += 4 * step;
    const __m128i neighbours =
        _mm_unpacklo_epi64(_mm_unpacklo_epi32(pair0, pair1), _mm_unpacklo_epi32(pair2, pair3));
    // Per frame the 16-bit pair (1 - weight, weight), matching (first, next) in memory.
    const __m128i weight = _mm_srli_epi32(fractions, 32 - kFractionBits);
    const __m128i weights = _mm_or_si128(_mm_sub_epi32(one, weight), _mm_slli_epi32(weight, 16));
    fractions = _mm_add_epi32(fractions, fractionStep);
    const __m128i values = _mm_srai_epi32(_mm_madd_epi16(neighbours, weights), kFractionBits);
    // v0 v0 v1 v1 v2 v2 v3 v3 as 16-bit values, against the gains left right left right ...
    const __m128i packed = _mm_packs_epi32(values, values);
    const __m128i doubled = _mm_unpacklo_epi16(packed, packed);
    const __m128i low = _mm_mullo_epi16(doubled, gains);
    const __m128i high = _mm_mulhi_epi16(doubled, gains);
    __m128i* out = reinterpret_cast<__m128i*>(mix + 2 * i);
    _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), _mm_unpacklo_epi16(low, high)));
    _mm_storeu_si128(out + 1,
                     _mm_add_epi32(_mm_loadu_si128(out + 1), _mm_unpackhi_epi16(low, high)));
  }
#endif
  for (; i < frames; ++i) {
    const std::int32_t value = FrameAt(data, position);
    mix[2 * i] += value * left;
    mix[2 * i + 1] += value * right;
    position += step;
  }
  return position;
}

// The same while the gains move by a step every frame (they carry kRampBits more bits).
std::uint64_t MixRamp(const std::int16_t* data, std::uint64_t position, std::uint64_t step,
                      std::int32_t& leftGain, std::int32_t& rightGain, std::int32_t rampLeft,
                      std::int32_t rampRight, std::int32_t* mix, int frames) {
  std::int32_t left = leftGain;
  std::int32_t right = rightGain;
  for (int i = 0; i < frames; ++i) {
    const std::int32_t value = FrameAt(data, position);
    mix[2 * i] += value * (left >> kRampBits);
    mix[2 * i + 1] += value * (right >> kRampBits);
    left += rampLeft;
    right += rampRight;
    position += step;
  }
  leftGain = left;
  rightGain = right;
  return position;
}

}  // namespace

Mixer::Mixer(int channels)
    : channels_(static_cast<std::size_t>(std::max(channels, 1))), mix_(2 * kChunkFrames) {
  // Every gain is below 1 (the mixing volume's 127/128 at most) and a channel's fading sound
  // and new sound never sum to more than one full gain, so the sums of 32 channels of 16-bit
  // frames fit 32 bits with 11 fraction bits. Fewer channels leave room for finer gains, up
  // to the 14 bits whose ramps (16 bits finer still) fit 32 bits too.
  gainBits_ = 11;
  for (std::size_t room = 32; room / 2 >= channels_.size() && gainBits_ < 14; room /= 2) {
    ++gainBits_;
  }
}

void Mixer::SetOutput(int mixingVolume, bool stereo) {
  preamp_ = std::clamp(mixingVolume, 0, 127);
  stereo_ = stereo;
}

void Mixer::SetTarget(Voice& voice, double volume, int panning) const {
  volume = std::clamp(volume, 0.0, 64.0);
  // Surround: the centre with the right side's phase inverted; a mono song has no sides.
  const bool surround = stereo_ && panning == 128;
  if (!stereo_ || surround) {
    panning = 0;
  }
  panning = std::clamp(panning, -64, 64);
  // A full-side voice at volume 64 plays at preamp/128; panning shares it linearly.
  const double scale = volume * preamp_ * static_cast<double>(1 << gainBits_);
  constexpr double kDenominator = 64.0 * 128 * 128;
  const auto gain = [&](int share) {
    return static_cast<std::int32_t>(std::lround(scale * share / kDenominator)) << kRampBits;
  };
  const std::int32_t left = gain(64 - panning);
  const std::int32_t right = surround ? -left : gain(64 + panning);
  if (left != voice.targetLeft || right != voice.targetRight) {
    // From one audible level to another the change glides over the tick; from or to silence
    // it is a start or an end, which must be quick.
    const bool glide = (voice.left != 0 || voice.right != 0) && (left != 0 || right != 0);
    voice.targetLeft = left;
    voice.targetRight = right;
    StartRamp(voice, glide ? glideFrames_ : kShortRampFrames);
  }
}

void Mixer::SetTickFrames(int frames) {
  glideFrames_ = std::clamp(frames, kShortRampFrames, kLongestGlideFrames);
}

void Mixer::StartRamp(Voice& voice, int frames) {
  voice.rampFrames = frames;
  voice.rampLeft = (voice.targetLeft - voice.left) / frames;
  voice.rampRight = (voice.targetRight - voice.right) / frames;
}

void Mixer::Control(int channel, const VoiceControl& control) {
  if (channel < 0 || channel >= static_cast<int>(channels_.size())) {
    return;
  }
  Channel& target = channels_[static_cast<std::size_t>(channel)];
  Voice& voice = target.voice;
  if (control.trigger) {
    if (voice.playing) {
      // What played ramps out beside the new sound instead of stopping at once.
      target.fading = voice;
      target.fading.stopping = true;
      target.fading.targetLeft = 0;
      target.fading.targetRight = 0;
      StartRamp(target.fading);
    }
    voice = Voice{};
    voice.sample = control.sample;
    voice.position = FixedFrames(control.offset);
    voice.playing = control.sample != nullptr && control.sample->length > 0;
  } else if (control.sample != voice.sample && voice.playing) {
    if (control.sample == nullptr || control.sample->length == 0) {
      voice.stopping = true;
    } else {
      voice.sample = control.sample;
    }
  }
  if (control.stop) {
    voice.stopping = true;
  }
  const auto step = static_cast<std::uint64_t>(std::max(control.frequency, 0.0) *
                                               static_cast<double>(FixedFrames(1)) / kSampleRate);
  // A sound being cut, or one that loses its pitch (a note cut, a slide to period 0), keeps
  // the pitch it had while it ramps out, whatever the control says: dropping to silence in one
  // frame would click. One without a pitch then holds still where it stopped.
  bool pitchless = false;
  if (step > 0) {
    voice.step = step;
    voice.stilling = false;
  } else if (!voice.stopping) {
    pitchless = true;
    if (voice.left == 0 && voice.right == 0 && voice.rampFrames == 0) {
      voice.step = 0;
    } else {
      voice.stilling = true;
    }
  }
  if (voice.stopping) {
    if (voice.targetLeft != 0 || voice.targetRight != 0) {
      voice.targetLeft = 0;
      voice.targetRight = 0;
      StartRamp(voice);
    }
    if (voice.left == 0 && voice.right == 0) {
      voice.playing = false;
    }
  } else {
    SetTarget(voice, pitchless ? 0.0 : control.volume, control.panning);
  }
}

bool Mixer::VoiceActive(int channel) const {
  if (channel < 0 || channel >= static_cast<int>(channels_.size())) {
    return false;
  }
  const Voice& voice = channels_[static_cast<std::size_t>(channel)].voice;
  return voice.playing && !voice.stopping;
}

void Mixer::MixVoice(Voice& voice, std::int32_t* mix, int frames, Tail& tail) const {
  const Sample& sample = *voice.sample;
  const std::int16_t* data = sample.frames.data();
  // A stereo sample's halves are mixed one to each side, at the same position.
  const std::int16_t* right = sample.rightFrames.empty() ? nullptr : sample.rightFrames.data();
  const std::uint64_t end = FixedFrames(sample.looped ? sample.loopEnd : sample.length);
  if (voice.step == 0) {
    // A voice without a pitch holds no sound: mixing its frozen frame would only add an offset.
    voice.left = voice.targetLeft;
    voice.right = voice.targetRight;
    voice.rampFrames = 0;
    voice.playing = !voice.stopping;
    return;
  }
  int done = 0;
  while (done < frames && voice.playing) {
    if (voice.position >= end) {
      if (!sample.looped) {
        voice.playing = false;
        // The frame last played, where the last interval's interpolation towards the silence
        // after the sample had brought it: the tail goes on from there without a step.
        // Only an interval that began inside the sample has such a frame: a voice switched
        // to a shorter sample, or started past its end, ends at once and silently.
        const std::uint64_t previous = voice.position - std::min(voice.position, voice.step);
        const bool inside = previous < FixedFrames(sample.length);
        const std::int32_t last = inside ? FrameAt(data, previous) : 0;
        const std::int32_t lastRight = right == nullptr ? last
                                       : inside         ? FrameAt(right, previous)
                                                        : 0;
        // Mixed from here to the chunk's end on its own, then added to what is left of an
        // earlier tail (which the chunk has had in full already).
        Tail ending{last * (voice.left >> kRampBits), lastRight * (voice.right >> kRampBits)};
        MixTail(ending, mix + 2 * done, frames - done);
        tail.left += ending.left;
        tail.right += ending.right;
        break;
      }
      const std::uint64_t loopBegin = FixedFrames(sample.loopBegin);
      voice.position = loopBegin + (voice.position - end) % (end - loopBegin);
    }
    const std::uint64_t toEnd = (end - voice.position + voice.step - 1) / voice.step;
    int run =
        static_cast<int>(std::min<std::uint64_t>(toEnd, static_cast<std::uint64_t>(frames - done)));
    std::int32_t* at = mix + 2 * done;
    if (voice.rampFrames > 0) {
      run = std::min(run, voice.rampFrames);
      if (right == nullptr) {
        voice.position = MixRamp(data, voice.position, voice.step, voice.left, voice.right,
                                 voice.rampLeft, voice.rampRight, at, run);
      } else {
        std::int32_t silent = 0;
        MixRamp(data, voice.position, voice.step, voice.left, silent, voice.rampLeft, 0, at, run);
        silent = 0;
        voice.position = MixRamp(right, voice.position, voice.step, silent, voice.right, 0,
                                 voice.rampRight, at, run);
      }
      voice.rampFrames -= run;
      if (voice.rampFrames == 0) {
        voice.left = voice.targetLeft;
        voice.right = voice.targetRight;
        if (voice.stopping) {
          voice.playing = false;
        }
        if (voice.stilling) {
          voice.step = 0;
          voice.stilling = false;
          break;
        }
      }
    } else if (voice.left == 0 && voice.right == 0) {
      voice.position += voice.step * static_cast<std::uint64_t>(run);
    } else if (right == nullptr) {
      voice.position = MixSteady(data, voice.position, voice.step, voice.left >> kRampBits,
                                 voice.right >> kRampBits, at, run);
    } else {
      MixSteady(data, voice.position, voice.step, voice.left >> kRampBits, 0, at, run);
      voice.position =
          MixSteady(right, voice.position, voice.step, 0, voice.right >> kRampBits, at, run);
    }
    done += run;
  }
}

// The tail loses 1/256 of itself a frame (5.8 ms to a third), as the reference player lets a
// sound's end die away; each step rounds away from zero so that the tail reaches it.
void Mixer::MixTail(Tail& tail, std::int32_t* mix, int frames) {
  const auto decay = [](std::int32_t& value) {
    value -= value > 0 ? (value + 255) >> 8 : value >> 8;
  };
  for (int i = 0; i < frames && (tail.left != 0 || tail.right != 0); ++i) {
    mix[2 * i] += tail.left;
    mix[2 * i + 1] += tail.right;
    decay(tail.left);
    decay(tail.right);
  }
}

void Mixer::Render(std::int16_t* out, int frames) {
  const std::int32_t rounding = std::int32_t{1} << (gainBits_ - 1);
  while (frames > 0) {
    const int chunk = std::min(frames, kChunkFrames);
    std::int32_t* mix = mix_.data();
    std::memset(mix, 0, sizeof(std::int32_t) * 2 * static_cast<std::size_t>(chunk));
    for (Channel& channel : channels_) {
      if (channel.tail.left != 0 || channel.tail.right != 0) {
        MixTail(channel.tail, mix, chunk);
      }
      if (channel.fading.playing) {
        MixVoice(channel.fading, mix, chunk, channel.tail);
      }
      if (channel.voice.playing) {
        MixVoice(channel.voice, mix, chunk, channel.tail);
      }
    }
    for (int i = 0; i < 2 * chunk; ++i) {
      const std::int32_t value = (mix[i] + rounding) >> gainBits_;
      out[i] = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
    }
    out += 2 * chunk;
    frames -= chunk;
  }
}

}  // namespace orvesta::sound::mix
