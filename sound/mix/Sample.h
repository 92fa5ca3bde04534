#pragma once
// The samples of a loaded song, decoded once when it is loaded so that the mixer reads one
// format only: 16-bit mono frames whatever the file stores.

#include <cstdint>
#include <vector>

#include "sound/s3m/Module.h"

namespace orvesta::sound::mix {

// Frames kept after a sample's last one, so that interpolation never reads past the data: the
// loop's first frames for a looped sample, the last frame repeated otherwise.
inline constexpr std::uint32_t kSampleGuardFrames = 4;

struct Sample {
  // length + kSampleGuardFrames frames; loopEnd + kSampleGuardFrames for a looped sample,
  // which never plays past its loop's end.
  std::vector<std::int16_t> frames;
  // The right half of a stereo sample, laid out as `frames`; empty for a mono one, whose
  // frames play on both sides.
  std::vector<std::int16_t> rightFrames;
  std::uint32_t length = 0;  // frames the file holds; 0 for an instrument without a sample
  std::uint32_t loopBegin = 0;
  std::uint32_t loopEnd = 0;  // valid when looped: loopBegin < loopEnd <= length
  bool looped = false;
};

// One Sample per instrument, index 0 for instrument 1. Empty slots, AdLib instruments and
// instruments no pattern names decode to length 0. With `stereo`, a stereo sample keeps both
// halves; without, only the left one, as Scream Tracker 3 plays it.
std::vector<Sample> DecodeSamples(const s3m::Module& module, bool stereo = false);

}  // namespace orvesta::sound::mix
