/*
 * Picks the file for a song out of a folder and tells whether it has the right size. FindSongFile
 * gathers candidates through MatchingRegularFiles and narrows them by spelling, then by size; it
 * may still return a file of the wrong size, so SongFilePasses has to judge the result afterwards.
 * File system errors are taken as error codes: they end a listing or fail a check, and
 * SongFolderProblem turns them into text.
 */
#include "driver/SongFiles.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

namespace orvesta::driver {
namespace {

namespace fs = std::filesystem;

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Without the cast, a byte above 127 could reach toupper as a negative int, which is
           // undefined behaviour.
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);  // follows symbolic links
}

bool HasSize(const fs::path& path, std::uint32_t expectedSize) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return !error && size == expectedSize;
}

std::vector<fs::path> MatchingRegularFiles(const fs::path& folder, std::string_view fileName) {
  std::vector<fs::path> matches;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    if (SameNameIgnoringCase(path.filename().string(), fileName) && IsRegularFile(path)) {
      matches.push_back(path);
    }
  }
  // Directory order is unspecified, so sorting makes the choice between equally good names
  // repeatable.
  std::sort(matches.begin(), matches.end());
  return matches;
}

}  // namespace

std::optional<fs::path> FindSongFile(const fs::path& folder, std::string_view fileName,
                                     std::uint32_t expectedSize) {
  const std::vector<fs::path> matches = MatchingRegularFiles(folder, fileName);
  if (matches.empty()) return std::nullopt;
  for (const fs::path& path : matches) {
    // Spelling is tested before size: an exact name with a wrong size still beats a differently
    // spelled file of the right size.
    if (path.filename() == fileName) return path;
  }
  for (const fs::path& path : matches) {
    if (HasSize(path, expectedSize)) return path;
  }
  return matches.front();
}

std::string SongFolderProblem(const fs::path& folder) {
  std::error_code error;
  const fs::directory_iterator entries(folder, error);
  if (!error) return {};
  return "cannot read the song folder " + folder.string() + ": " + error.message();
}

bool SongFilePasses(const std::optional<fs::path>& file, std::uint32_t expectedSize) {
  return file && HasSize(*file, expectedSize);
}

}  // namespace orvesta::driver
