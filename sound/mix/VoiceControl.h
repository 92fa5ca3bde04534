#pragma once
// The seam between the rules and the mixer: once a tick the rules say what each channel's
// voice does, and nothing flows back but whether the voice still sounds.

#include <cstdint>

#include "sound/mix/Sample.h"

namespace orvesta::sound::mix {

// What one channel asks of its voice from the next frame rendered on.
struct VoiceControl {
  const Sample* sample = nullptr;  // the sample the voice plays; null: silent
  bool trigger = false;            // start `sample` again from `offset` (what played ramps out)
  std::uint32_t offset = 0;        // frame to start from when triggering
  bool stop = false;               // end the sound (a cut): ramps down, then the voice is idle
  double frequency = 0.0;          // sample frames a second
  // 0..64, every volume the rules scale by already applied and none of them rounded: a song
  // at a global volume of 2 of 64 is heard at 2/64 of its level, not at what whole steps of
  // the channel's volume would leave of it.
  double volume = 0.0;
  int panning = 0;  // -64 full left .. 64 full right; 128 surround
};

}  // namespace orvesta::sound::mix
