#pragma once
// Small signal-processing parts the instrument recipes are built from: a seeded noise source,
// oscillators, envelopes, filters and whole-buffer helpers. Everything is deterministic, so
// the same recipe always renders the same bytes.

#include <cstdint>
#include <vector>

namespace orvesta::driver::demo_songs {

using Signal = std::vector<float>;

inline constexpr double kPi = 3.14159265358979323846;
// Middle C; every pitched sample is rendered with a C as its fundamental.
inline constexpr double kMiddleC = 261.6255653005986;

// Frequency of C in octave k (C4 is middle C).
double COctave(int octave);
// Frequency of a semitone offset from middle C.
double SemitoneFrequency(double semitonesFromMiddleC);

// xorshift32: fixed seeds only, never the time of day.
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  std::uint32_t Next();
  double Uniform();  // [0, 1)
  double Bipolar();  // [-1, 1)

 private:
  std::uint32_t state_;
};

// Band-limited (polyBLEP) oscillators; phase in cycles, frequency in cycles per sample.
class Oscillator {
 public:
  enum class Shape { kSine, kSaw, kSquare, kTriangle };
  Oscillator(Shape shape, double phase = 0.0);
  float Next(double cyclesPerSample);
  void SetPulseWidth(double width) { pulseWidth_ = width; }

 private:
  Shape shape_;
  double phase_;
  double pulseWidth_ = 0.5;
  double triangleState_ = -1.0;  // the low point, where a square starting high begins
};

// A resonant state-variable filter (Chamberlin form, oversampled twice for stability).
class StateVariableFilter {
 public:
  struct Outputs {
    float low, band, high;
  };
  Outputs Process(float input, double cutoffHz, double resonance, double sampleRate);

 private:
  double low_ = 0.0, band_ = 0.0;
};

class OnePole {
 public:
  float LowPass(float input, double cutoffHz, double sampleRate);
  float HighPass(float input, double cutoffHz, double sampleRate);

 private:
  double state_ = 0.0;
};

// Envelope shapes evaluated at time t seconds.
double ExpDecay(double t, double halfLifeSeconds);
double Adsr(double t, double attack, double decay, double sustain, double releaseStart,
            double release);

// Whole-buffer helpers.
void Normalize(Signal& signal, double peak = 0.97);
void FadeOut(Signal& signal, std::size_t samples);
void Reverse(Signal& signal);
void Mix(Signal& into, const Signal& from, double gain, std::size_t offset = 0);
float SoftClip(float x);
// Blends the samples before loopEnd into those before loopStart, so playback that jumps from
// loopEnd back to loopStart continues without a click whatever the signal is.
void CrossfadeLoop(Signal& signal, std::size_t loopStart, std::size_t loopEnd,
                   std::size_t fadeLength);

}  // namespace orvesta::driver::demo_songs
