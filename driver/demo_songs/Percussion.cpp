// Drum and noise recipes.
#include <array>
#include <cmath>

#include "driver/demo_songs/Instruments.h"

namespace orvesta::driver::demo_songs {

namespace {

// Adding 0.5 rounds to the nearest sample: 0.07 s at 11025 Hz is 771.75 and gives 772.
std::size_t Length(double seconds, int sampleRate) {
  return static_cast<std::size_t>(seconds * sampleRate + 0.5);
}

// The last step of each recipe here. The fade covers the final 5 ms (110 samples at 22050 Hz) and
// comes before Normalize, so the peak is measured on what remains. The C2spd is set to the sample
// rate, which plays a written C-4 at the speed it was rendered; pitched sounds must replace it
// afterwards.
SynthSample Finish(const std::string& name, Signal data, int sampleRate) {
  FadeOut(data, std::min<std::size_t>(data.size(), sampleRate / 200));
  Normalize(data);
  SynthSample sample;
  sample.name = name;
  sample.data = std::move(data);
  sample.c2spd = static_cast<std::uint32_t>(sampleRate);
  return sample;
}

}  // namespace

// Doubles the rate for each octave the fundamental lies below 4 and halves it for each above:
// octave 2 at 22050 Hz gives 88200, since C2 must play four times as fast to sound as middle C.
std::uint32_t C2spdFor(int fundamentalOctave, int sampleRate) {
  return static_cast<std::uint32_t>(std::ldexp(double(sampleRate), 4 - fundamentalOctave));
}

SynthSample Kick(const std::string& name, const KickParams& p, int sampleRate) {
  Rng rng(p.seed);
  Signal out(Length(p.seconds, sampleRate));
  double phase = 0.0;
  OnePole clickFilter;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // Exponential pitch sweep from the attack down to the body.
    const double hz = p.endHz + (p.startHz - p.endHz) * std::exp(-t / p.sweepSeconds);
    // The phase is summed step by step because the frequency keeps changing; sin(2 * pi * hz * t)
    // would bend the pitch wrongly. With the defaults hz falls from 160 to about 89 after 0.045 s.
    phase += hz / sampleRate;
    double body = std::sin(2.0 * kPi * phase) * std::exp(-t / p.decaySeconds);
    const double click =
        clickFilter.HighPass(float(rng.Bipolar()), 1500.0, sampleRate) * std::exp(-t / 0.003);
    body = body + p.click * click;
    // drive sets how hard the sum is pushed into the tanh curve: a body peak of 1 at drive 1.6
    // comes out near 0.92, flattened rather than cut off.
    out[i] = SoftClip(float(body * p.drive));
  }
  return Finish(name, std::move(out), sampleRate);
}

SynthSample Snare(const std::string& name, const SnareParams& p, int sampleRate) {
  Rng rng(p.seed);
  Signal out(Length(p.seconds, sampleRate));
  StateVariableFilter noiseFilter;
  double phase = 0.0, phase2 = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // Both partials start half as high again and settle with a 10 ms time constant: a 190 Hz tone
    // begins at 285 Hz.
    const double bend = 1.0 + 0.5 * std::exp(-t / 0.01);
    phase += p.toneHz * bend / sampleRate;
    phase2 += p.toneHz * 1.6 * bend / sampleRate;
    const double tone =
        (std::sin(2 * kPi * phase) + 0.5 * std::sin(2 * kPi * phase2)) * std::exp(-t / p.toneDecay);
    const auto f = noiseFilter.Process(float(rng.Bipolar()), p.brightnessHz, 0.3, sampleRate);
    const double noise = (f.band + 0.5 * f.high) * std::exp(-t / p.noiseDecay);
    out[i] = SoftClip(float(1.3 * (0.6 * tone + p.noiseLevel * noise)));
  }
  return Finish(name, std::move(out), sampleRate);
}

SynthSample Clap(const std::string& name, double seconds, std::uint32_t seed, int sampleRate) {
  Rng rng(seed);
  Signal out(Length(seconds, sampleRate));
  StateVariableFilter filter;
  // Several hands a few milliseconds apart, then the room.
  constexpr std::array<double, 4> kBursts = {0.0, 0.011, 0.021, 0.032};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    double envelope = 0.0;
    for (double start : kBursts) {
      // Taking the largest burst instead of the sum keeps overlapping claps from piling up. The
      // first has fallen to about 0.16 when the second starts at 11 ms, so they are heard apart.
      if (t >= start) envelope = std::max(envelope, std::exp(-(t - start) / 0.006));
    }
    if (t >= kBursts.back()) envelope = std::max(envelope, std::exp(-(t - kBursts.back()) / 0.08));
    const auto f = filter.Process(float(rng.Bipolar()), 1300.0, 0.55, sampleRate);
    out[i] = float(f.band * envelope);
  }
  return Finish(name, std::move(out), sampleRate);
}

SynthSample Metal(const std::string& name, const MetalParams& p, int sampleRate) {
  Rng rng(p.seed);
  Signal out(Length(p.seconds, sampleRate));
  // Six squares at inharmonic ratios: the classic metallic cluster of drum machines.
  constexpr std::array<double, 6> kRatios = {1.0, 1.342, 1.2312, 1.6532, 1.9523, 2.1523};
  std::array<double, 6> phases{};
  StateVariableFilter bandFilter;
  OnePole highPass1, highPass2;
  // The seed also tunes the cluster, between 310 and 350 Hz. This draw comes before the noise, so
  // moving it would change every sample that follows.
  const double base = 310.0 + rng.Uniform() * 40.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    double cluster = 0.0;
    for (std::size_t k = 0; k < kRatios.size(); ++k) {
      phases[k] += base * kRatios[k] / sampleRate;
      phases[k] -= std::floor(phases[k]);
      cluster += phases[k] < 0.5 ? 1.0 : -1.0;
    }
    cluster /= 6.0;
    const double mixed = p.metallic * cluster + (1.0 - p.metallic) * rng.Bipolar();
    const auto f = bandFilter.Process(float(mixed), p.highPassHz * 1.3, 0.2, sampleRate);
    // Two one-pole stages in series cut the lows more steeply than one; each needs its own state.
    float hp = highPass1.HighPass(f.band + f.high, p.highPassHz, sampleRate);
    hp = highPass2.HighPass(hp, p.highPassHz * 0.7, sampleRate);
    // The 2 ms ramp keeps the sound from starting with a click.
    const double envelope = std::exp(-t / p.decaySeconds) * (t < 0.002 ? t / 0.002 : 1.0);
    out[i] = float(hp * envelope);
  }
  if (p.reversed) {
    // Reversal comes after the envelope, so the decay turns into the swell. The fade here is 10
    // ms, and Finish adds its own 5 ms on top.
    Reverse(out);
    // A swell should end in a hard stop, but without a click.
    FadeOut(out, sampleRate / 100);
  }
  return Finish(name, std::move(out), sampleRate);
}

SynthSample TunedDrum(const std::string& name, int fundamentalOctave, double decaySeconds,
                      double bend, double noise, std::uint32_t seed, int sampleRate) {
  Rng rng(seed);
  const double f0 = COctave(fundamentalOctave);
  // Five time constants leave under 1% of the tone (exp(-5) is about 0.007), so the end is not
  // heard as a cut.
  Signal out(Length(decaySeconds * 5.0, sampleRate));
  double phase = 0.0, phase2 = 0.0;
  StateVariableFilter filter;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // The skin starts sharp and settles on the pitch within a few milliseconds.
    const double hz = f0 * (1.0 + bend * std::exp(-t / 0.012));
    phase += hz / sampleRate;
    // The overtone sits on the octave, so the drum reads as its note and not a fifth apart.
    phase2 += hz * 2.0 / sampleRate;
    const double tone = std::sin(2 * kPi * phase) + 0.25 * std::sin(2 * kPi * phase2);
    const auto f = filter.Process(float(rng.Bipolar()), f0 * 6.0, 0.4, sampleRate);
    const double hit = noise * f.band * std::exp(-t / 0.01);
    out[i] = SoftClip(float(1.2 * (tone * std::exp(-t / decaySeconds) + hit)));
  }
  SynthSample sample = Finish(name, std::move(out), sampleRate);
  // Must follow Finish, which sets the C2spd to the plain sample rate and would leave the drum off
  // its written pitch unless the octave is 4.
  sample.c2spd = C2spdFor(fundamentalOctave, sampleRate);
  sample.tuned = true;
  return sample;
}

SynthSample Rain(const std::string& name, double seconds, std::uint32_t seed, int sampleRate) {
  Rng rng(seed);
  Signal out(Length(seconds, sampleRate));
  StateVariableFilter hiss;
  // Soft hiss with drops: each drop a short ringing click at a random pitch.
  double dropPhase = 0.0, dropHz = 0.0, dropLevel = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // One full cycle over the sample, so the hiss starts and ends at the same level, 0.6.
    const double swell = 0.6 + 0.4 * std::sin(2 * kPi * t / seconds);
    const auto f = hiss.Process(float(rng.Bipolar()), 2800.0, 0.1, sampleRate);
    // Dividing by the sample rate gives about 45 drops a second at any rate. A new drop replaces
    // the one still ringing, but dropPhase runs on, so the sine itself does not jump.
    if (rng.Uniform() < 45.0 / sampleRate) {
      dropHz = 1200.0 + rng.Uniform() * 3000.0;
      dropLevel = 0.3 + 0.7 * rng.Uniform();
    }
    dropPhase += dropHz / sampleRate;
    // Applied per sample, so the ring depends on the rate: the level halves in about 277 samples,
    // 17 ms at 16000 Hz.
    dropLevel *= 0.9975;
    out[i] = float(0.35 * swell * f.band + dropLevel * std::sin(2 * kPi * dropPhase) * 0.5);
  }
  SynthSample sample = Finish(name, std::move(out), sampleRate);
  return sample;
}

SynthSample Storm(const std::string& name, double seconds, std::uint32_t seed, int sampleRate) {
  Rng rng(seed);
  Signal out(Length(seconds, sampleRate));
  OnePole rumble1, rumble2, wind;
  StateVariableFilter gust;
  const double thunderAt = seconds * 0.3;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    const float white = float(rng.Bipolar());
    // Wind: band noise whose centre wanders slowly.
    const double centre =
        500.0 + 350.0 * std::sin(2 * kPi * t * 0.23) + 200.0 * std::sin(2 * kPi * t * 0.61);
    // The centre can swing below zero (500 - 350 - 200 = -50); Process holds the cutoff at 10 Hz
    // or more.
    const auto g = gust.Process(white, centre, 0.7, sampleRate);
    const double windLevel = 0.5 + 0.5 * std::sin(2 * kPi * t / seconds * 1.5);
    // Thunder: a crack, then a long low roll.
    double thunder = 0.0;
    if (t > thunderAt) {
      const double since = t - thunderAt;
      // These filters run only once the thunder has begun, so they start from silence. Two
      // low-passes in series leave just the deep part of the noise, which the factor of 6 below
      // brings back up.
      const double roll =
          rumble2.LowPass(rumble1.LowPass(white, 180.0, sampleRate), 120.0, sampleRate);
      // The roll rises over 50 ms while the crack starts at full level, so the crack is heard
      // first. Despite its name, wind filters the crack and not the gusts.
      thunder = 6.0 * roll * std::exp(-since / 1.8) * (since < 0.05 ? since / 0.05 : 1.0) +
                wind.HighPass(white, 2000.0, sampleRate) * 0.6 * std::exp(-since / 0.08);
    }
    out[i] = SoftClip(float(0.5 * windLevel * g.band + thunder));
  }
  SynthSample sample = Finish(name, std::move(out), sampleRate);
  return sample;
}

SynthSample VoiceDrums(const std::string& name, double seconds, std::uint32_t seed,
                       int sampleRate) {
  Rng rng(seed);
  Signal out(Length(seconds, sampleRate));
  StateVariableFilter f1, f2;
  double phase = 0.0;
  // A mouthed "dm-tsh": a low voiced thump, then a hiss.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // The voice glides down from 110 Hz to 80 Hz over the whole sample, whatever its length.
    phase += (110.0 - 30.0 * t / seconds) / sampleRate;
    const double pulse = 2.0 * (phase - std::floor(phase)) - 1.0;
    const auto a = f1.Process(float(pulse), 400.0, 0.8, sampleRate);
    const double thump = a.band * std::exp(-t / 0.06);
    double hiss = 0.0;
    // The hiss takes over at 45% of the length, with a 10 ms ramp against a click. No noise is
    // drawn before that, so moving the start changes which random values it gets.
    if (t > seconds * 0.45) {
      const double since = t - seconds * 0.45;
      const auto h = f2.Process(float(rng.Bipolar()), 5000.0, 0.3, sampleRate);
      hiss = (h.band + h.high) * std::exp(-since / 0.07) * (since < 0.01 ? since / 0.01 : 1.0);
    }
    out[i] = float(thump + 0.5 * hiss);
  }
  return Finish(name, std::move(out), sampleRate);
}

SynthSample RoomTone(const std::string& name, double seconds, std::uint32_t seed, int sampleRate) {
  Rng rng(seed);
  Signal out(Length(seconds, sampleRate));
  OnePole low;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // Half a sine over the whole length: silent at the start, full in the middle and back to
    // nothing at the end.
    out[i] =
        float(low.LowPass(float(rng.Bipolar()), 900.0, sampleRate) * std::sin(kPi * t / seconds));
  }
  // Finish raises the noise to the same peak as any other sample, so the low level has to come
  // from the instrument's volume and not from the data.
  SynthSample sample = Finish(name, std::move(out), sampleRate);
  // Meant to be heard only as air: the instrument itself is quiet.
  sample.volume = 12;
  return sample;
}

}  // namespace orvesta::driver::demo_songs
