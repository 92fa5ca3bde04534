/*
 * Makes and shapes sound one sample at a time, then finishes it as a whole buffer. Rng, Oscillator
 * and the filters carry state from one call to the next, so each signal needs its own instance and
 * the order of calls changes the output. The envelopes depend only on their arguments, and the
 * buffer helpers change the Signal they are given in place.
 */
#include "driver/demo_songs/Dsp.h"

#include <algorithm>
#include <cmath>

namespace orvesta::driver::demo_songs {

double COctave(int octave) {
  return kMiddleC * std::pow(2.0, octave - 4);
}

double SemitoneFrequency(double semitonesFromMiddleC) {
  return kMiddleC * std::pow(2.0, semitonesFromMiddleC / 12.0);
}

// Zero would map to itself forever, which is why the constructor replaces a zero seed; from a
// nonzero state these shifts never reach it.
std::uint32_t Rng::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

double Rng::Uniform() {
  return Next() / 4294967296.0;
}

double Rng::Bipolar() {
  return Uniform() * 2.0 - 1.0;
}

namespace {

// The polyBLEP residual that removes most of the aliasing of a hard step.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

Oscillator::Oscillator(Shape shape, double phase)
    : shape_(shape), phase_(phase - std::floor(phase)) {}

float Oscillator::Next(double dt) {
  double value = 0.0;
  switch (shape_) {
    case Shape::kSine:
      value = std::sin(2.0 * kPi * phase_);
      break;
    case Shape::kSaw:
      // The correction pulls both sides of the wrap to the middle of the jump: at phase 0 it is
      // -1, turning -1 into 0, and just before 1 it takes 1 down towards 0.
      value = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt);
      break;
    case Shape::kSquare:
    case Shape::kTriangle: {
      value = phase_ < pulseWidth_ ? 1.0 : -1.0;
      value += PolyBlep(phase_, dt);
      // The shift by the pulse width puts the falling edge at phase 0, where PolyBlep expects a
      // step.
      value -= PolyBlep(std::fmod(phase_ + 1.0 - pulseWidth_, 1.0), dt);
      // Half a cycle is 0.5 / dt samples of about 4 * dt each, a climb of 2: from -1 to 1 at any
      // frequency. The small leak lets an offset die away.
      if (shape_ == Shape::kTriangle) {
        // A leaky integral of the square is a band-limited triangle.
        triangleState_ = dt * 4.0 * value + (1.0 - dt * 0.05) * triangleState_;
        value = triangleState_;
      }
      break;
    }
  }
  phase_ += dt;
  phase_ -= std::floor(phase_);
  return static_cast<float>(value);
}

StateVariableFilter::Outputs StateVariableFilter::Process(float input, double cutoffHz,
                                                          double resonance, double sampleRate) {
  const double limited = std::clamp(cutoffHz, 10.0, sampleRate * 0.24);
  // Two passes run per sample, so the coefficient is worked out for twice the sample rate.
  const double f = 2.0 * std::sin(kPi * limited / (2.0 * sampleRate));
  const double damping = std::clamp(2.0 * (1.0 - resonance), 0.05, 2.0);
  double high = 0.0;
  for (int pass = 0; pass < 2; ++pass) {
    low_ += f * band_;
    high = input - low_ - damping * band_;
    band_ += f * high;
  }
  return {static_cast<float>(low_), static_cast<float>(band_), static_cast<float>(high)};
}

float OnePole::LowPass(float input, double cutoffHz, double sampleRate) {
  const double a = 1.0 - std::exp(-2.0 * kPi * cutoffHz / sampleRate);
  state_ += a * (input - state_);
  return static_cast<float>(state_);
}

float OnePole::HighPass(float input, double cutoffHz, double sampleRate) {
  // Shares state_ with LowPass, so using both on one instance would advance the filter twice per
  // sample.
  return input - LowPass(input, cutoffHz, sampleRate);
}

double ExpDecay(double t, double halfLifeSeconds) {
  return std::exp2(-t / halfLifeSeconds);
}

double Adsr(double t, double attack, double decay, double sustain, double releaseStart,
            double release) {
  double level;
  if (t < attack) {
    level = t / attack;
  } else if (t < attack + decay) {
    level = 1.0 - (1.0 - sustain) * (t - attack) / decay;
  } else {
    level = sustain;
  }
  // Release scales whatever level the earlier stages reached, so a release that starts during the
  // attack does not jump.
  if (t > releaseStart) {
    level *= std::max(0.0, 1.0 - (t - releaseStart) / release);
  }
  return level;
}

void Normalize(Signal& signal, double peak) {
  float highest = 0.0f;
  for (float s : signal) highest = std::max(highest, std::fabs(s));
  if (highest <= 0.0f) return;
  const float gain = static_cast<float>(peak / highest);
  for (float& s : signal) s *= gain;
}

void FadeOut(Signal& signal, std::size_t samples) {
  samples = std::min(samples, signal.size());
  const std::size_t start = signal.size() - samples;
  for (std::size_t i = 0; i < samples; ++i) {
    // Counting from i + 1 brings the last sample to exactly zero: four samples get 0.75, 0.5, 0.25
    // and 0.
    signal[start + i] *= static_cast<float>(1.0 - double(i + 1) / double(samples));
  }
}

void Reverse(Signal& signal) {
  std::reverse(signal.begin(), signal.end());
}

void Mix(Signal& into, const Signal& from, double gain, std::size_t offset) {
  if (into.size() < offset + from.size()) into.resize(offset + from.size(), 0.0f);
  for (std::size_t i = 0; i < from.size(); ++i) {
    into[offset + i] += static_cast<float>(from[i] * gain);
  }
}

float SoftClip(float x) {
  return static_cast<float>(std::tanh(x));
}

void CrossfadeLoop(Signal& signal, std::size_t loopStart, std::size_t loopEnd,
                   std::size_t fadeLength) {
  // The blend reads the samples before loopStart, so a loop starting at 0 gets no fade. Keeping
  // the fade within the loop also stops it from overwriting the samples it reads. loopEnd must not
  // be below loopStart, as the subtraction is unsigned.
  fadeLength = std::min({fadeLength, loopStart, loopEnd - loopStart});
  if (fadeLength == 0 || loopEnd > signal.size()) return;
  const std::size_t fadeStart = loopEnd - fadeLength;
  for (std::size_t i = 0; i < fadeLength; ++i) {
    const double w = double(i) / double(fadeLength);
    const float tail = signal[fadeStart + i];
    const float head = signal[loopStart - fadeLength + i];
    signal[fadeStart + i] = static_cast<float>(tail * (1.0 - w) + head * w);
  }
}

}  // namespace orvesta::driver::demo_songs
