#pragma once
// Turns a composed song into the bytes of its module file, exactly expectedSize long: the
// song's filler instrument is rendered as long as the spare room allows, and the few bytes
// left over are padding after the last sample.

#include <cstdint>
#include <string>
#include <vector>

#include "driver/demo_songs/Song.h"

namespace orvesta::driver::demo_songs {

struct SongFileResult {
  std::vector<std::uint8_t> bytes;  // empty on failure
  std::string error;
  bool Ok() const { return error.empty(); }
};

SongFileResult BuildSongFile(const Song& song);

}  // namespace orvesta::driver::demo_songs
