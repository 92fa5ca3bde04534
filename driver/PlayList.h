#pragma once
// The files named on the command line, checked before anything is shown: each one that can be
// played becomes a song with texts made from the module; each one that cannot is named with the
// reason and left out, so one bad file in a folder's worth does not stop the others.

#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "driver/PlaybackSong.h"
#include "sound/Module.h"

namespace orvesta::driver {

struct PlayList {
  std::vector<PlaybackSong> songs;  // in the order named, each loaded from the path as named
  bool anySkipped = false;
};

// Why a file cannot be played ("no such file", "not an S3M module", "damaged S3M module: the
// sample 3 data runs past the end of the file", ...), or the empty text when it can; module is
// loaded for a file that can.
std::string LoadPlayFile(const std::filesystem::path& path, std::unique_ptr<sound::Module>& module);

// The same reasons, or the empty text
// when it can; song is filled for a file that can.
std::string CheckPlayFile(const std::filesystem::path& path, PlaybackSong& song);

// Checks every file in order; each one left out gets a line "NAME: reason" on `problems`.
PlayList CheckPlayList(std::span<const std::string> fileNames, std::ostream& problems);

}  // namespace orvesta::driver
