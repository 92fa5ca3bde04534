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
  int volume = 0;                  // 0..64, everything the rules scale by already applied
  int panning = 0;                 // -64 full left .. 64 full right; 128 surround
};

}  // namespace orvesta::sound::mix
