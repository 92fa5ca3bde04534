#pragma once
// The mixer: one voice per channel, each playing a decoded sample at a given rate, volume and
// panning, summed into 44100 Hz signed 16-bit stereo. The rules decide once per tick what each
// voice does (VoiceControl); the mixer plays the tick's frames. Everything is allocated by the
// constructor, so rendering never allocates.

#include <cstdint>
#include <vector>

#include "sound/mix/Sample.h"
#include "sound/mix/VoiceControl.h"

namespace orvesta::sound::mix {

class Mixer {
 public:
  explicit Mixer(int channels);

  // How loud the output is (0..127: a voice at volume 64 fully to one side plays at
  // mixingVolume / 128 of full scale) and whether it is stereo: mono plays every voice in the
  // centre.
  void SetOutput(int mixingVolume, bool stereo);
  // The frames of the tick the next controls are for: a sounding voice's volume glides across
  // the whole tick to its new level (a slide in smooth steps, not a staircase), while a note's
  // start and a cut take the short ramp.
  void SetTickFrames(int frames);
  void Control(int channel, const VoiceControl& control);
  // The voice still sounds: triggered, not stopped, and not run past the end of a sample
  // without a loop.
  bool VoiceActive(int channel) const;
  // Interleaved stereo, left first.
  void Render(std::int16_t* out, int frames);

 private:
  // One sound being played. Gains are fixed-point with gainBits_ fraction bits, kept 16 bits
  // finer while a ramp moves them a little every frame.
  struct Voice {
    const Sample* sample = nullptr;
    std::uint64_t position = 0;  // frames, 32 fraction bits
    std::uint64_t step = 0;      // frames a frame of output, 32 fraction bits
    std::int32_t left = 0;       // gain now, 16 extra fraction bits
    std::int32_t right = 0;
    std::int32_t targetLeft = 0;  // gain the ramp heads for
    std::int32_t targetRight = 0;
    std::int32_t rampLeft = 0;  // change a frame while rampFrames > 0
    std::int32_t rampRight = 0;
    int rampFrames = 0;
    bool playing = false;   // has data left to play
    bool stopping = false;  // ends once the ramp to silence is over
    bool stilling = false;  // lost its pitch: holds still once the ramp to silence is over
  };
  // What a sound that ran off the end of its sample left on the output: its last frame, which
  // dies away over a few milliseconds instead of dropping to zero at once (a click).
  struct Tail {
    std::int32_t left = 0;  // in the mix's units
    std::int32_t right = 0;
  };
  // A channel's voice, the sound it played before its last trigger fading out beside it, and
  // the tail of a sound that ended.
  struct Channel {
    Voice voice;
    Voice fading;
    Tail tail;
  };

  void SetTarget(Voice& voice, double volume, int panning) const;
  static void StartRamp(Voice& voice, int frames = kShortRampFrames);
  void MixVoice(Voice& voice, std::int32_t* mix, int frames, Tail& tail) const;
  static void MixTail(Tail& tail, std::int32_t* mix, int frames);

  // A note's start or cut ramps over 64 frames (1.45 ms): long enough to make no click, short
  // enough that a tick (at least 430 frames) always ends it.
  static constexpr int kShortRampFrames = 64;
  // The longest glide: ramps of more frames would step too finely for the gains' fraction.
  static constexpr int kLongestGlideFrames = 2048;

  std::vector<Channel> channels_;
  int glideFrames_ = kShortRampFrames;
  std::vector<std::int32_t> mix_;  // one chunk of interleaved stereo sums
  int gainBits_ = 11;
  int preamp_ = 48;  // the mixing volume as it scales the output, /128 for a full-side voice
  bool stereo_ = true;
};

}  // namespace orvesta::sound::mix
