#pragma once
// The disk's own demo songs for `orvesta --demo`: where they live (the user's cache folder) and
// writing the ones that are missing there. A file already there is never written over, ours or
// not: the song check then decides about it like about any song file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvesta::driver {

// $XDG_CACHE_HOME/orvesta/demo-songs, or ~/.cache/orvesta/demo-songs. A relative or empty
// XDG_CACHE_HOME is ignored, as the XDG base-directory rules say; without an absolute HOME
// either there is no folder and `error` says why.
std::optional<std::filesystem::path> DemoSongFolder(
    const std::function<const char*(const char*)>& environment, std::string& error);

struct DemoSongFile {
  std::string fileName;
  std::vector<std::uint8_t> bytes;
};

struct DemoSongsResult {
  std::string error;               // non-empty when the folder cannot be made or written
  std::vector<std::string> notes;  // files found there that the disk leaves as they are
  int written = 0;
  bool Ok() const { return error.empty(); }
};

// Composes the six demo songs (the slow part, so it runs only when a song is missing).
using DemoSongComposer = std::function<std::vector<DemoSongFile>(std::string& error)>;
std::vector<DemoSongFile> ComposeDemoSongs(std::string& error);

// Makes `folder` and writes into it every catalogue song it lacks. Each file is written in
// full under a temporary name and then linked into place, so a song is never seen half written
// and a file that appeared meanwhile is not replaced.
DemoSongsResult PrepareDemoSongs(const std::filesystem::path& folder,
                                 const DemoSongComposer& compose = ComposeDemoSongs);

}  // namespace orvesta::driver
