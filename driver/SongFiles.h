#pragma once
// Finding the six song files as DOS found them: by name without regard to case, regular files
// only, each at its exact size.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvesta::driver {

// The regular file in `folder` whose name matches `fileName` without regard to case, or
// nothing. A symbolic link to a regular file counts as that file; directories, FIFOs and
// devices never match. Where several names match, the exact spelling wins, then one of the
// expected size.
std::optional<std::filesystem::path> FindSongFile(const std::filesystem::path& folder,
                                                  std::string_view fileName,
                                                  std::uint32_t expectedSize);

// Why the songs cannot be looked for in `folder` ("cannot read the song folder /x: No such
// file or directory"), or the empty text when its entries can be read. Checked before the disk
// starts, so a mistyped folder is named as such rather than as its first song missing.
std::string SongFolderProblem(const std::filesystem::path& folder);

// True when the file is present and exactly `expectedSize` bytes long.
bool SongFilePasses(const std::optional<std::filesystem::path>& file, std::uint32_t expectedSize);

}  // namespace orvesta::driver
