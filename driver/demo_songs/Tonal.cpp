// Pitched recipes: pads, leads, basses, flute, voice, keys and chord stabs.
#include <algorithm>
#include <array>
#include <cmath>

#include "driver/demo_songs/Instruments.h"

namespace orvesta::driver::demo_songs {

namespace {

// Rounds to the nearest sample: 0.2 s at 8363 Hz is 1672.6, so 1673.
std::size_t Length(double seconds, int sampleRate) {
  return static_cast<std::size_t>(seconds * sampleRate + 0.5);
}

// Last step of the recipes here, whether looped or not. The octave must be the one the data was
// synthesised at, since C2spd is worked out from it. It marks the sample as tuned, so recipes
// without a single pitch clear that flag afterwards.
SynthSample FinishTone(const std::string& name, Signal data, int sampleRate, int octave) {
  Normalize(data);
  SynthSample sample;
  sample.name = name;
  sample.data = std::move(data);
  sample.c2spd = C2spdFor(octave, sampleRate);
  sample.tuned = true;
  return sample;
}

// Loops everything after loopStart; the crossfade makes the jump back inaudible.
SynthSample FinishLooped(const std::string& name, Signal data, int sampleRate, int octave,
                         std::size_t loopStart) {
  // Taken before data is moved away below.
  const std::size_t end = data.size();
  // A short render keeps at least its second half as the loop, even when the caller asks for a
  // later start.
  loopStart = std::min(loopStart, end / 2);
  // The fade is never longer than the lead-in before the loop, nor than a fifth of a second: at
  // 22050 Hz at most 4410 samples.
  CrossfadeLoop(data, loopStart, end, std::min<std::size_t>(loopStart, sampleRate / 5));
  SynthSample sample = FinishTone(name, std::move(data), sampleRate, octave);
  sample.looped = true;
  sample.loopStart = static_cast<std::uint32_t>(loopStart);
  sample.loopEnd = static_cast<std::uint32_t>(end);
  return sample;
}

SynthSample FinishOneShot(const std::string& name, Signal data, int sampleRate, int octave) {
  // Ends the sample without a click. At 22050 Hz the fade is 1102 samples, or a quarter of the
  // sound when that is shorter.
  FadeOut(data, std::min<std::size_t>(data.size() / 4, sampleRate / 20));
  return FinishTone(name, std::move(data), sampleRate, octave);
}

// Turns an interval into a frequency factor: 1200 cents gives 2, -1200 gives 0.5. Cents add where
// factors multiply, so offsets can be summed before the call.
double Cents(double cents) {
  return std::exp2(cents / 1200.0);
}

// Factors are relative to the C the chord is built on. The minor seventh leaves that root out and
// holds the notes 3, 7 and 10 semitones above it; PianoChord supplies a C an octave lower, while
// SawChord plays the three notes alone.
std::array<double, 3> ChordRatios(ChordKind kind) {
  switch (kind) {
    case ChordKind::kMajor:
      return {1.0, std::exp2(4 / 12.0), std::exp2(7 / 12.0)};
    case ChordKind::kMinor:
      return {1.0, std::exp2(3 / 12.0), std::exp2(7 / 12.0)};
    case ChordKind::kMinorSeventh:
      return {std::exp2(3 / 12.0), std::exp2(7 / 12.0), std::exp2(10 / 12.0)};
    case ChordKind::kSus:
      return {1.0, std::exp2(5 / 12.0), std::exp2(7 / 12.0)};
  }
  // Reached only for a value outside the enum; it gives a unison.
  return {1.0, 1.0, 1.0};
}

// One struck piano-like string: slightly stretched partials, the high ones dying first.
void AddPianoString(Signal& out, double f0, double level, int sampleRate) {
  // Stays a little under half the sample rate, above which a partial would fold back as a wrong
  // pitch.
  const double nyquist = sampleRate * 0.45;
  for (int h = 1; h <= 14; ++h) {
    // The stretch grows with h: the first partial is almost exact, while the 14th lies near 14.54
    // times f0 instead of 14.
    const double hz = f0 * h * std::sqrt(1.0 + 0.0004 * h * h);
    // Partials rise in frequency, so once one is too high the rest are too.
    if (hz > nyquist) break;
    const double amp = level / (h * (h < 3 ? 1.0 : 1.4));
    // Decay time in seconds. At 261.6 Hz the first partial gets about 1.05 and the 14th about
    // 0.32. Lower notes ring longer, but the floor of 100 Hz stops that growth at a factor of
    // about 2.6.
    const double decay = 1.6 / (1.0 + 0.35 * h) * (261.6 / std::max(f0, 100.0)) * 0.8 + 0.1;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const double t = double(i) / sampleRate;
      // Adds to what is there, so strings can be layered; the caller sizes and zeroes the buffer
      // first. Offsetting the phase by h keeps the partials from all starting in step.
      out[i] += float(amp * std::sin(2 * kPi * hz * t + h) * std::exp(-t / decay));
    }
  }
}

}  // namespace

// Stacks detuned saws, filters and smooths the sum, then loops the part after the attack. The seed
// fixes the random numbers, so equal parameters give the same pad.
SynthSample Pad(const std::string& name, const PadParams& p, int sampleRate) {
  Rng rng(p.seed);
  const double f0 = COctave(p.fundamentalOctave);
  Signal out(Length(p.seconds, sampleRate));
  std::vector<Oscillator> oscillators;
  std::vector<double> ratios;
  for (int v = 0; v < p.voices; ++v) {
    // Spreads the voices evenly from -1 to 1: three voices get -1, 0 and 1. A single voice is
    // handled apart because the division would be by zero.
    const double spread = p.voices == 1 ? 0.0 : (double(v) / (p.voices - 1) - 0.5) * 2.0;
    // The detune differs per voice, while stereoOffset shifts the whole stack by the same number
    // of cents.
    ratios.push_back(Cents(spread * p.detuneCents + p.stereoOffset));
    oscillators.emplace_back(Oscillator::Shape::kSaw, rng.Uniform());
  }
  StateVariableFilter filter;
  OnePole smooth;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    const double vibrato = Cents(p.vibratoCents * std::sin(2 * kPi * p.vibratoHz * t));
    double sum = 0.0;
    for (std::size_t v = 0; v < oscillators.size(); ++v) {
      sum += oscillators[v].Next(f0 * ratios[v] * vibrato / sampleRate);
    }
    // Detuned voices add up in power rather than in amplitude, so the root keeps the loudness
    // steady: four voices are divided by 2, not 4. It needs at least one voice.
    sum /= std::sqrt(double(oscillators.size()));
    // The filter breathes slowly, which keeps a long loop alive.
    const double cutoff = p.cutoffHz * (0.8 + 0.2 * std::sin(2 * kPi * t * 0.37));
    const auto f = filter.Process(float(sum), cutoff, 0.25, sampleRate);
    const double attack = std::min(1.0, t / p.attackSeconds);
    out[i] = float(smooth.LowPass(f.low, 9000.0, sampleRate) * attack);
  }
  // The loop starts 0.1 s after the attack has reached full level, so a repeat does not replay the
  // ramp.
  const std::size_t loopStart = Length(p.attackSeconds + 0.1, sampleRate);
  return FinishLooped(name, std::move(out), sampleRate, p.fundamentalOctave, loopStart);
}

// General recipe for a single note: one or two oscillators plus a sine, through a swept filter,
// soft clipping and an envelope. The looped flag decides both the envelope's release and which
// finishing step is used.
SynthSample Tone(const std::string& name, const ToneParams& p, int sampleRate) {
  const double f0 = COctave(p.fundamentalOctave);
  Signal out(Length(p.seconds, sampleRate));
  using Wave = ToneParams::Wave;
  const auto shape = [&] {
    switch (p.wave) {
      case Wave::kSaw:
        return Oscillator::Shape::kSaw;
      case Wave::kSquare:
      // A pulse is the square shape with a narrower width, which is set below.
      case Wave::kPulse:
        return Oscillator::Shape::kSquare;
      case Wave::kTriangle:
        return Oscillator::Shape::kTriangle;
      case Wave::kSine:
        return Oscillator::Shape::kSine;
    }
    return Oscillator::Shape::kSaw;
  }();
  Oscillator main(shape), second(shape, 0.37), sub(Oscillator::Shape::kSine);
  if (p.wave == Wave::kPulse) {
    main.SetPulseWidth(0.25);
    second.SetPulseWidth(0.25);
  }
  StateVariableFilter filter;
  OnePole dcBlock;  // a pulse wave carries a DC offset the speaker should not see
  // A looped tone must not fade inside its loop, so its release is put far beyond the render. A
  // one-shot of 2 s starts releasing at 1.6 s and takes the remaining 0.4 s.
  const double releaseStart = p.looped ? 1e9 : p.seconds * 0.8;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    double v = main.Next(f0 / sampleRate);
    // Two full waves would reach 2.0; the 0.6 brings that to 1.2, so detuning does not drive the
    // clipper much harder.
    if (p.detuneCents != 0.0) v = 0.6 * (v + second.Next(f0 * Cents(p.detuneCents) / sampleRate));
    v += p.subLevel * sub.Next(f0 / sampleRate);
    const double cutoff = p.cutoffHz + p.cutoffEnvHz * std::exp(-t / p.cutoffDecay);
    const auto f = filter.Process(float(v), cutoff, p.resonance, sampleRate);
    const double env =
        Adsr(t, p.attackSeconds, p.decaySeconds, p.sustain, releaseStart, p.seconds * 0.2);
    // The envelope comes after the clipper, so the amount of distortion does not change as the
    // note swells or fades.
    out[i] = dcBlock.HighPass(SoftClip(float(f.low * p.drive)), 20.0, sampleRate) * float(env);
  }
  if (!p.looped) return FinishOneShot(name, std::move(out), sampleRate, p.fundamentalOctave);
  // Waits for both the envelope and the filter sweep to settle. After four decay times about 2% of
  // the sweep is left, so the jump back causes no audible step in brightness.
  const std::size_t loopStart =
      Length(std::max(p.attackSeconds + p.decaySeconds, 4.0 * p.cutoffDecay), sampleRate);
  return FinishLooped(name, std::move(out), sampleRate, p.fundamentalOctave, loopStart);
}

SynthSample Flute(const std::string& name, double breath, double seconds, std::uint32_t seed,
                  int sampleRate) {
  Rng rng(seed);
  constexpr int kOctave = 5;
  const double f0 = COctave(kOctave);
  Signal out(Length(seconds, sampleRate));
  StateVariableFilter breathFilter;
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // Vibrato grows in after the attack, as a player's does.
    const double depth = std::min(1.0, std::max(0.0, (t - 0.25) / 0.4));
    // Phase is summed sample by sample because the pitch varies; multiplying a changing frequency
    // by t would make the vibrato swing wider as time goes on. It begins at 0.25 s and is full at
    // 0.65 s.
    phase += f0 * Cents(12.0 * depth * std::sin(2 * kPi * 5.2 * t)) / sampleRate;
    const double tone = std::sin(2 * kPi * phase) + 0.22 * std::sin(4 * kPi * phase) +
                        0.07 * std::sin(6 * kPi * phase);
    const auto b = breathFilter.Process(float(rng.Bipolar()), f0 * 2.0, 0.6, sampleRate);
    // Shapes the breathy start: at first the noise is four times its later level and the tone is
    // halved, and both settle with a time constant of 40 ms.
    const double chiff = std::exp(-t / 0.04);
    const double env = std::min(1.0, t / 0.07) * (0.9 + 0.1 * std::sin(2 * kPi * 0.7 * t));
    out[i] = float(env * (tone * (1.0 - 0.5 * chiff) + breath * b.band * (1.0 + 3.0 * chiff)));
  }
  return FinishLooped(name, std::move(out), sampleRate, kOctave, Length(0.5, sampleRate));
}

SynthSample Voice(const std::string& name, char vowel, int octave, double seconds,
                  std::uint32_t seed, int sampleRate) {
  Rng rng(seed);
  // These values also serve for any letter not handled below.
  std::array<double, 3> formants{800, 1150, 2900};  // 'a'
  if (vowel == 'o') formants = {450, 800, 2830};
  if (vowel == 'e') formants = {400, 1700, 2600};
  if (vowel == 'u') formants = {325, 700, 2530};
  const double f0 = COctave(octave);
  Signal out(Length(seconds, sampleRate));
  std::array<StateVariableFilter, 3> bank;
  constexpr std::array<double, 3> kGains = {1.0, 0.55, 0.25};
  std::array<double, 3> phases{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    double source = 0.0;
    // Three singers slightly apart make a small choir instead of a buzzer.
    for (int s = 0; s < 3; ++s) {
      // The singers sit at -7, 0 and +7 cents, with vibrato rates of 4.6, 5.0 and 5.4 Hz, so their
      // wobbles drift apart.
      const double drift = Cents((s - 1) * 7.0 + 8.0 * std::sin(2 * kPi * (4.6 + s * 0.4) * t));
      phases[s] += f0 * drift / sampleRate;
      // Keeps the phase from 0 up to 1, which the next line relies on: it reads the phase directly
      // as a falling saw from 1 to -1.
      phases[s] -= std::floor(phases[s]);
      source += 1.0 - 2.0 * phases[s];
    }
    source += 0.05 * rng.Bipolar();
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
      // The band outputs of three parallel filters are added, weaker for the higher formants;
      // these peaks make the vowel, whatever the note.
      sum += kGains[k] * bank[k].Process(float(source), formants[k], 0.9, sampleRate).band;
    }
    out[i] = float(sum * std::min(1.0, t / 0.15));
  }
  return FinishLooped(name, std::move(out), sampleRate, octave, Length(0.3, sampleRate));
}

SynthSample Piano(const std::string& name, int octave, double seconds, int sampleRate) {
  // Zeroed because the strings and the hammer noise are all added in.
  Signal out(Length(seconds, sampleRate), 0.0f);
  const double f0 = COctave(octave);
  // Three strings per note, a hair apart, give the slow beating of a real piano.
  AddPianoString(out, f0, 1.0, sampleRate);
  // At 261.6 Hz the outer strings land about 0.23 Hz above and 0.18 Hz below the first, so they
  // beat over several seconds.
  AddPianoString(out, f0 * Cents(1.5), 0.8, sampleRate);
  AddPianoString(out, f0 * Cents(-1.2), 0.7, sampleRate);
  Rng rng(17);
  OnePole hammer;
  // The hammer noise is confined to the first 20 ms, by which time its decay has brought it under
  // 1%. The size test covers renders shorter than that.
  for (std::size_t i = 0; i < out.size() && i < std::size_t(sampleRate / 50); ++i) {
    const double t = double(i) / sampleRate;
    out[i] +=
        float(hammer.LowPass(float(rng.Bipolar()), 3000.0, sampleRate) * std::exp(-t / 0.004));
  }
  return FinishOneShot(name, std::move(out), sampleRate, octave);
}

SynthSample ElectricPiano(const std::string& name, double seconds, int sampleRate) {
  constexpr int kOctave = 4;
  const double f0 = COctave(kOctave);
  Signal out(Length(seconds, sampleRate));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // Two-operator FM: the bell-like bite fades faster than the tone.
    const double index = 2.2 * std::exp(-t / 0.25) + 0.3;
    // The modulator runs at the carrier's own frequency, so the added overtones fall on harmonics
    // of the note. Its depth falls from 2.5 towards 0.3.
    const double mod = std::sin(2 * kPi * f0 * t) * index;
    // A faint, very short ping at 14 times the note, gone within about a tenth of a second.
    const double tine = std::sin(2 * kPi * f0 * 14.0 * t) * 0.08 * std::exp(-t / 0.02);
    out[i] = float((std::sin(2 * kPi * f0 * t + mod) + tine) * std::exp(-t / 1.1));
  }
  return FinishOneShot(name, std::move(out), sampleRate, kOctave);
}

SynthSample Organ(const std::string& name, double seconds, int sampleRate) {
  constexpr int kOctave = 4;
  const double f0 = COctave(kOctave);
  // Drawbars from 8' up; no 16' or 5 1/3' stop, whose sub-octave would move the pitch down.
  constexpr std::array<double, 6> kDrawbars = {1.0, 0.6, 0.45, 0.35, 0.2, 0.25};
  // Pairs with kDrawbars by position, so the two arrays must keep the same length and order.
  constexpr std::array<double, 6> kHarmonics = {1.0, 2.0, 3.0, 4.0, 6.0, 8.0};
  Signal out(Length(seconds, sampleRate));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // A slow rotary wobble in pitch and level.
    const double rotor = 0.004 * std::sin(2 * kPi * 5.8 * t);
    double sum = 0.0;
    for (std::size_t k = 0; k < kDrawbars.size(); ++k) {
      // The wobble is a phase shift that grows with the drawbar's position, from 0.024 radians for
      // the first to 0.144 for the sixth.
      sum += kDrawbars[k] *
             std::sin(2 * kPi * f0 * kHarmonics[k] * t + rotor * static_cast<double>(k + 1) * 6.0);
    }
    // A key click in the first 4 ms, softened by the 10 ms ramp below.
    const double click = t < 0.004 ? 0.4 * std::sin(2 * kPi * 2200 * t) : 0.0;
    out[i] =
        float((sum + click) * (1.0 + 0.12 * std::sin(2 * kPi * 5.8 * t)) * std::min(1.0, t / 0.01));
  }
  return FinishLooped(name, std::move(out), sampleRate, kOctave, Length(0.2, sampleRate));
}

SynthSample Violin(const std::string& name, double seconds, std::uint32_t seed, int sampleRate) {
  Rng rng(seed);
  constexpr int kOctave = 4;
  const double f0 = COctave(kOctave);
  Signal out(Length(seconds, sampleRate));
  Oscillator saw(Oscillator::Shape::kSaw);
  std::array<StateVariableFilter, 3> body;
  constexpr std::array<double, 3> kBody = {450.0, 1200.0, 2800.0};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    const double depth = std::min(1.0, std::max(0.0, (t - 0.2) / 0.3));
    // The oscillator is given a new frequency for each sample and carries the phase itself, so the
    // vibrato causes no jumps. It sets in at 0.2 s and is full at 0.5 s.
    const double hz = f0 * Cents(16.0 * depth * std::sin(2 * kPi * 5.6 * t));
    const double v = saw.Next(hz / sampleRate) + 0.04 * rng.Bipolar();
    double sum = 0.0;
    for (std::size_t k = 0; k < body.size(); ++k) {
      // Three fixed resonances stand for the body, weighted 1, 1/2 and 1/3 from low to high.
      sum += body[k].Process(float(v), kBody[k], 0.6, sampleRate).band /
             (static_cast<double>(k) + 1.0);
    }
    out[i] = float(sum * std::min(1.0, t / 0.12));
  }
  return FinishLooped(name, std::move(out), sampleRate, kOctave, Length(0.35, sampleRate));
}

SynthSample BlowBass(const std::string& name, double seconds, std::uint32_t seed, int sampleRate) {
  Rng rng(seed);
  constexpr int kOctave = 2;
  const double f0 = COctave(kOctave);
  Signal out(Length(seconds, sampleRate));
  StateVariableFilter air;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // A blown bottle: a round tone with a breath of noise at the fundamental.
    const double tone = std::sin(2 * kPi * f0 * t) + 0.3 * std::sin(4 * kPi * f0 * t) +
                        0.1 * std::sin(6 * kPi * f0 * t);
    // The noise filter is set to twice f0, an octave above the tone's fundamental.
    const auto a = air.Process(float(rng.Bipolar()), f0 * 2.0, 0.85, sampleRate);
    // The attack is applied before the clipper, so the first 30 ms are cleaner than the full tone.
    out[i] = SoftClip(float(1.4 * (tone + 0.8 * a.band) * std::min(1.0, t / 0.03)));
  }
  return FinishLooped(name, std::move(out), sampleRate, kOctave, Length(0.15, sampleRate));
}

SynthSample Acid(const std::string& name, double resonance, double sweepHz, double seconds,
                 int sampleRate) {
  constexpr int kOctave = 3;
  const double f0 = COctave(kOctave);
  Signal out(Length(seconds, sampleRate));
  Oscillator saw(Oscillator::Shape::kSaw);
  StateVariableFilter filter;
  OnePole dcBlock;  // the saturated resonance leans to one side
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // The cutoff drops from 300 + sweepHz towards 300 Hz with a time constant of 0.12 s, much
    // faster than the level, so the tail is dark.
    const double cutoff = 300.0 + sweepHz * std::exp(-t / 0.12);
    const auto f = filter.Process(saw.Next(f0 / sampleRate), cutoff, resonance, sampleRate);
    out[i] = dcBlock.HighPass(SoftClip(float(1.5 * f.low)), 20.0, sampleRate) *
             float(std::exp(-t / 0.5));
  }
  return FinishOneShot(name, std::move(out), sampleRate, kOctave);
}

SynthSample BassSweep(const std::string& name, double seconds, int sampleRate) {
  Signal out(Length(seconds, sampleRate));
  double phase = 0.0;
  // From C3 down three octaves to C0: a falling boom for transitions.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    // The exponent runs from 0 to -3 over the render, so equal times cover equal intervals:
    // halfway through, the pitch is one and a half octaves down.
    const double hz = COctave(3) * std::exp2(-3.0 * t / seconds);
    phase += hz / sampleRate;
    const double v = std::sin(2 * kPi * phase) + 0.3 * std::sin(6 * kPi * phase);
    out[i] = SoftClip(float(1.5 * v * std::min(1.0, t / 0.01)));
  }
  // Fades the last third itself instead of using FinishOneShot, whose fade is at most a twentieth
  // of a second.
  FadeOut(out, out.size() / 3);
  // Octave 3 matches the pitch at the start of the fall.
  SynthSample sample = FinishTone(name, std::move(out), sampleRate, 3);
  sample.tuned = false;  // a sweep through three octaves has no one pitch
  return sample;
}

SynthSample PianoChord(const std::string& name, ChordKind kind, double seconds, int sampleRate) {
  constexpr int kOctave = 4;
  Signal out(Length(seconds, sampleRate), 0.0f);
  for (double ratio : ChordRatios(kind)) {
    AddPianoString(out, COctave(kOctave) * ratio, 1.0, sampleRate);
    AddPianoString(out, COctave(kOctave) * ratio * Cents(1.3), 0.7, sampleRate);
  }
  // A C one octave below the chord gives it a bass, and gives the minor seventh its root.
  AddPianoString(out, COctave(kOctave - 1), 0.8, sampleRate);
  SynthSample sample = FinishOneShot(name, std::move(out), sampleRate, kOctave);
  // Must follow the finishing call, which sets the flag to true.
  sample.tuned = false;  // rooted on C, but three pitches at once
  return sample;
}

SynthSample SawChord(const std::string& name, ChordKind kind, double seconds, int sampleRate) {
  constexpr int kOctave = 4;
  Signal out(Length(seconds, sampleRate), 0.0f);
  const auto ratios = ChordRatios(kind);
  std::vector<Oscillator> oscillators;
  std::vector<double> hz;
  for (double ratio : ratios) {
    // Three saws per note, nine in all, 9 cents apart for width.
    for (double detune : {-9.0, 0.0, 9.0}) {
      hz.push_back(COctave(kOctave) * ratio * Cents(detune));
      oscillators.emplace_back(Oscillator::Shape::kSaw, double(hz.size()) * 0.13);
    }
  }
  StateVariableFilter filter;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / sampleRate;
    double sum = 0.0;
    for (std::size_t k = 0; k < oscillators.size(); ++k) {
      sum += oscillators[k].Next(hz[k] / sampleRate);
    }
    const double cutoff = 900.0 + 5000.0 * std::exp(-t / 0.09);
    // Dividing by 3, the square root of nine oscillators, evens out the level as Pad does.
    const auto f = filter.Process(float(sum / 3.0), cutoff, 0.3, sampleRate);
    // The decay scales with the requested length: at the end about 6% is left for the closing fade
    // to remove.
    out[i] = float(f.low * std::exp(-t / (seconds * 0.35)));
  }
  SynthSample sample = FinishOneShot(name, std::move(out), sampleRate, kOctave);
  sample.tuned = false;  // rooted on C, but three pitches at once
  return sample;
}

}  // namespace orvesta::driver::demo_songs
