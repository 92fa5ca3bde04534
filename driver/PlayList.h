#pragma once
// The files named on the command line, checked before anything is shown: each one that can be
// played becomes a song with texts made from the module; each one that cannot is named with the
// reason and left out, so one bad file in a folder's worth does not stop the others.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "driver/PlaybackSong.h"
#include "sound/s3m/Module.h"

namespace orvesta::driver {

struct PlayList {
  std::vector<PlaybackSong> songs;  // in the order named, each loaded from the path as named
  bool anySkipped = false;
};

// How much of the modules read at the check is kept for their playback: the songs of a long
// list beyond it are read again at their turn, so a list of a thousand names does not hold a
// thousand modules at once.
inline constexpr std::size_t kKeptModuleBytes = std::size_t{256} << 20;

// Why a file cannot be played ("no such file", "not an S3M module", "damaged S3M module: the
// sample 3 data runs past the end of the file", ...), or the empty text when it can; module is
// loaded for a file that can.
std::string LoadPlayFile(const std::filesystem::path& path,
                         std::unique_ptr<sound::s3m::Module>& module);

// The same reasons, or the empty text when it can; song is filled for a file that can, with
// the module as read.
std::string CheckPlayFile(const std::filesystem::path& path, PlaybackSong& song);

// Checks every file in order; each one left out gets a line "NAME: reason" on `problems`. The
// modules read are kept in their songs while they fit in `keptBytes`.
PlayList CheckPlayList(std::span<const std::string> fileNames, std::ostream& problems,
                       std::size_t keptBytes = kKeptModuleBytes);

// Before a song's turn: a song whose module was not kept is read again, its texts made anew
// from what is read now. The reason it cannot be played any more, or the empty text.
std::string ReadAtItsTurn(PlaybackSong& song);

}  // namespace orvesta::driver
