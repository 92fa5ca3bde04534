#pragma once
// The instrument recipes: every sample of the demo songs is rendered here from oscillators,
// noise and filters. Pitched samples have a C as their fundamental and carry the C2spd that
// makes the written note sound at its true pitch, so a song's notes stay in its key.

#include <cstdint>
#include <string>

#include "driver/demo_songs/Dsp.h"

namespace orvesta::driver::demo_songs {

struct SynthSample {
  std::string name;  // the name stored in the module's instrument header
  Signal data;       // -1..1
  std::uint32_t c2spd = 8363;
  bool looped = false;
  std::uint32_t loopStart = 0;
  std::uint32_t loopEnd = 0;
  std::uint8_t volume = 64;
  // A single pitch whose written C-4 sounds as middle C (not drums, sweeps or chords).
  bool tuned = false;
};

// The C2spd for a sample rendered at sampleRate whose fundamental is C in the given octave:
// a written C-4, which plays the sample at C2spd, then sounds as middle C, and every other
// written note at its own pitch.
std::uint32_t C2spdFor(int fundamentalOctave, int sampleRate);

// Percussion. Unpitched sounds are written at C-4 and play at their own rate there.
struct KickParams {
  double startHz = 160.0, endHz = 48.0, sweepSeconds = 0.045;
  double decaySeconds = 0.16, seconds = 0.45;
  double click = 0.5, drive = 1.6;
  std::uint32_t seed = 1;
};
SynthSample Kick(const std::string& name, const KickParams& params, int sampleRate = 22050);

struct SnareParams {
  double toneHz = 190.0, toneDecay = 0.05, noiseDecay = 0.09, noiseLevel = 0.8;
  double brightnessHz = 3500.0, seconds = 0.35;
  std::uint32_t seed = 2;
};
SynthSample Snare(const std::string& name, const SnareParams& params, int sampleRate = 22050);
SynthSample Clap(const std::string& name, double seconds, std::uint32_t seed,
                 int sampleRate = 22050);

struct MetalParams {
  double decaySeconds = 0.04, seconds = 0.12, highPassHz = 6500.0;
  double metallic = 0.5;  // share of the inharmonic square cluster against plain noise
  bool reversed = false;  // a swelling cymbal
  std::uint32_t seed = 3;
};
SynthSample Metal(const std::string& name, const MetalParams& params, int sampleRate = 22050);

// A drum with a pitch; its fundamental is C in fundamentalOctave.
SynthSample TunedDrum(const std::string& name, int fundamentalOctave, double decaySeconds,
                      double bend, double noise, std::uint32_t seed, int sampleRate = 22050);
SynthSample Rain(const std::string& name, double seconds, std::uint32_t seed,
                 int sampleRate = 16000);
SynthSample Storm(const std::string& name, double seconds, std::uint32_t seed,
                  int sampleRate = 11025);
SynthSample VoiceDrums(const std::string& name, double seconds, std::uint32_t seed,
                       int sampleRate = 22050);
SynthSample RoomTone(const std::string& name, double seconds, std::uint32_t seed,
                     int sampleRate = 8000);

// Sustained and plucked tones. seconds is the whole sample; looped sounds loop the part after
// their attack.
struct PadParams {
  int voices = 5;  // detuned saws per note
  double detuneCents = 14.0;
  double cutoffHz = 2400.0, attackSeconds = 0.25, seconds = 2.0;
  double vibratoHz = 0.0, vibratoCents = 0.0;
  int fundamentalOctave = 4;
  std::uint32_t seed = 4;
  double stereoOffset = 0.0;  // shifts the detune so left and right pads differ
};
SynthSample Pad(const std::string& name, const PadParams& params, int sampleRate = 22050);

struct ToneParams {
  enum class Wave { kSaw, kSquare, kPulse, kTriangle, kSine } wave = Wave::kSaw;
  int fundamentalOctave = 4;
  double cutoffHz = 3000.0, cutoffEnvHz = 0.0, cutoffDecay = 0.15, resonance = 0.2;
  double attackSeconds = 0.005, decaySeconds = 0.3, sustain = 0.6, seconds = 0.8;
  bool looped = true;
  double detuneCents = 0.0;  // a second oscillator, for width
  double drive = 1.0;
  double subLevel = 0.0;  // a sine at the fundamental, for weight
};
SynthSample Tone(const std::string& name, const ToneParams& params, int sampleRate = 22050);

SynthSample Flute(const std::string& name, double breath, double seconds, std::uint32_t seed,
                  int sampleRate = 22050);
// Vowel from 'a', 'o', 'e', 'u' sung by a formant filter bank.
SynthSample Voice(const std::string& name, char vowel, int fundamentalOctave, double seconds,
                  std::uint32_t seed, int sampleRate = 22050);
SynthSample Piano(const std::string& name, int fundamentalOctave, double seconds,
                  int sampleRate = 22050);
SynthSample ElectricPiano(const std::string& name, double seconds, int sampleRate = 22050);
SynthSample Organ(const std::string& name, double seconds, int sampleRate = 22050);
SynthSample Violin(const std::string& name, double seconds, std::uint32_t seed,
                   int sampleRate = 22050);
SynthSample BlowBass(const std::string& name, double seconds, std::uint32_t seed,
                     int sampleRate = 11025);
SynthSample Acid(const std::string& name, double resonance, double sweepHz, double seconds,
                 int sampleRate = 22050);
SynthSample BassSweep(const std::string& name, double seconds, int sampleRate = 16000);

// A chord stab rendered on C: the written note is the chord's root.
enum class ChordKind { kMajor, kMinor, kMinorSeventh, kSus };
SynthSample PianoChord(const std::string& name, ChordKind kind, double seconds,
                       int sampleRate = 22050);
SynthSample SawChord(const std::string& name, ChordKind kind, double seconds,
                     int sampleRate = 22050);

}  // namespace orvesta::driver::demo_songs
