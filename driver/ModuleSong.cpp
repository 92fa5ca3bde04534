#include "driver/ModuleSong.h"

#include <algorithm>
#include <map>
#include <set>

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

namespace {

// "NAME~N.EXT": the tail takes the place of the name's last characters, so it keeps to eight.
std::string WithNumericTail(const std::string& dosName, int number) {
  const std::size_t dot = dosName.find('.');
  const std::string name = dosName.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : dosName.substr(dot);
  const std::string tail = "~" + std::to_string(number);
  return name.substr(0, 8 - tail.size()) + tail + extension;
}

}  // namespace

std::vector<std::string> DosFileNames(std::span<const std::string> baseNames) {
  std::vector<std::string> shown;
  std::map<std::string, std::string> byBaseName;
  std::set<std::string> taken;
  // Plain names first: a file that shortens without a clash never gives its name up to a tail.
  for (const std::string& baseName : baseNames) taken.insert(DosFileName(baseName));
  std::set<std::string> plainGiven;
  for (const std::string& baseName : baseNames) {
    if (const auto known = byBaseName.find(baseName); known != byBaseName.end()) {
      shown.push_back(known->second);
      continue;
    }
    std::string name = DosFileName(baseName);
    if (!plainGiven.insert(name).second) {
      const std::string plain = name;
      for (int number = 1; taken.contains(name); ++number) name = WithNumericTail(plain, number);
      taken.insert(name);
    }
    byBaseName.emplace(baseName, name);
    shown.push_back(name);
  }
  return shown;
}

PlaybackSong ModuleSong(const sound::s3m::Module& module, std::filesystem::path file) {
  PlaybackSong song;
  song.fileName = DosFileName(file.filename().string());
  song.creditsTheDisksComposers = false;  // somebody else's song
  song.file = std::move(file);
  std::vector<std::string> names;
  for (const sound::s3m::InstrumentInfo& instrument : module.instruments) {
    names.push_back(StoredName(instrument.name));
    song.sampleNames.push_back(names.back().substr(0, catalogue::kSampleNameWidth));
  }
  song.commentLines = CommentLines(names);
  return song;
}

}  // namespace orvesta::driver
