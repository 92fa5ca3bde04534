#pragma once
// How long a song plays before it is over: from the start of the playback, the silent lead-in
// row included, to the tick at which the player first reports the loop count 1 and the disk
// stops it. Only the song's flow is followed, nothing is mixed, so six songs take a moment.

#include <cstdint>
#include <optional>

#include "sound/s3m/Module.h"

namespace orvesta::sound {

// Frames at 44100 a second, or nothing for a song that is not over within `longestFrames`
// (one whose loop has no way out) or has nothing to play.
std::optional<std::uint64_t> SongLengthFrames(const s3m::Module& module,
                                              std::uint64_t longestFrames);

}  // namespace orvesta::sound
