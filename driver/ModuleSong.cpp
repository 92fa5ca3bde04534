#include "driver/ModuleSong.h"

#include <algorithm>

#include "catalogue/SongCatalogue.h"

namespace orvesta::driver {
namespace {

char DosCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x21 || byte > 0x7E) return '_';
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

std::string DosPart(std::string_view part, std::size_t length) {
  std::string shown;
  for (char c : part) {
    if (shown.size() == length) break;
    if (c == '.' || c == ' ') continue;
    shown += DosCharacter(c);
  }
  return shown;
}

std::vector<std::string> CommentLines(const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  // Empty names at the end are unused slots, not part of the message.
  auto last = std::find_if(names.rbegin(), names.rend(),
                           [](const std::string& name) { return !name.empty(); });
  for (auto name = names.begin(); name != last.base(); ++name) {
    std::string line = name->substr(0, catalogue::kCommentWidth);
    line.resize(catalogue::kCommentWidth, ' ');
    lines.push_back(std::move(line));
  }
  // The panel shows six lines at a time; a module with fewer names gets blank lines, even one
  // with fewer than six instruments.
  while (lines.size() < static_cast<std::size_t>(catalogue::kMinCommentLines)) {
    lines.emplace_back(catalogue::kCommentWidth, ' ');
  }
  return lines;
}

}  // namespace

std::string StoredName(const std::array<char, 28>& name) {
  const auto end = std::find(name.begin(), name.end(), '\0');
  return std::string(name.begin(), end);
}

std::string DosFileName(std::string_view baseName) {
  const std::size_t dot = baseName.rfind('.');
  if (dot == std::string_view::npos) return DosPart(baseName, 8);
  const std::string extension = DosPart(baseName.substr(dot + 1), 3);
  const std::string name = DosPart(baseName.substr(0, dot), 8);
  // "NAME." is a name without an extension to DOS.
  return extension.empty() ? name : name + "." + extension;
}

PlaybackSong ModuleSong(const sound::Module& module, std::filesystem::path file) {
  PlaybackSong song;
  song.fileName = DosFileName(file.filename().string());
  song.file = std::move(file);
  std::vector<std::string> names;
  for (const sound::InstrumentInfo& instrument : module.instruments) {
    names.push_back(StoredName(instrument.name));
    song.sampleNames.push_back(names.back().substr(0, catalogue::kSampleNameWidth));
  }
  song.commentLines = CommentLines(names);
  return song;
}

}  // namespace orvesta::driver
