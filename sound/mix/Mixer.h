#pragma once
// The mixer: one voice per channel, each playing a decoded sample at a given rate, volume and
// panning, summed into 44100 Hz signed 16-bit stereo. The rules decide once per tick what each
// voice does (VoiceControl); the mixer plays the tick's frames. Everything is allocated by the
// constructor, so rendering never allocates.

#include <cstdint>
#include <vector>

#include "sound/mix/Sample.h"

namespace orvesta::sound {

// What one channel asks of its voice from the next frame rendered on.
struct VoiceControl {
  const Sample* sample = nullptr;  // the sample the voice plays; null: silent
  bool trigger = false;            // start `sample` again from `offset` (what played ramps out)
  std::uint32_t offset = 0;        // frame to start from when triggering
  bool stop = false;               // end the sound (a cut): ramps down, then the voice is idle
  double frequency = 0.0;          // sample frames a second
  int volume = 0;                  // 0..64, everything the rules scale by already applied
  int panning = 0;                 // -64 full left .. 64 full right; 128 surround
};

class Mixer {
 public:
  explicit Mixer(int channels);

  // The header's mixing volume (0..127, bits 0..6 of its master-volume byte) and stereo flag:
  // a mono song plays every voice in the centre.
  void SetOutput(int mixingVolume, bool stereo);
  void Control(int channel, const VoiceControl& control);
  // The voice still sounds: triggered, not stopped, and not run past the end of a sample
  // without a loop.
  bool VoiceActive(int channel) const;
  // Interleaved stereo, left first.
  void Render(std::int16_t* out, int frames);
};

}  // namespace orvesta::sound
