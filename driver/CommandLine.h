#pragma once
// The command line: which front end to use, where the songs come from (or which files to play
// instead of them), a file to render into a sound file, or a help or version request.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sound/st3/Writer.h"

namespace orvesta::driver {

enum class FrontEndKind { kAutomatic, kWindow, kTerminal };

// Where the six songs are looked up: the folder the disk starts in (as it always did), a folder
// named on the command line, or the disk's own demo songs, written into the user's cache.
enum class SongSource { kCurrentFolder, kFolder, kDemo };

struct CommandLine {
  FrontEndKind frontEnd = FrontEndKind::kAutomatic;
  SongSource songSource = SongSource::kCurrentFolder;
  std::filesystem::path songFolder;  // with SongSource::kFolder
  bool showHelp = false;
  bool showVersion = false;
  std::vector<std::string> files;  // S3M files to play one after another; none: the disk
  // With --render: the sound file the one file of `files` is rendered into ("-": standard
  // output).
  std::string renderTo;
  bool render = false;
  // --rules: as each file's tracker played it, or as Scream Tracker 3 plays it.
  sound::st3::RuleChoice rules = sound::st3::RuleChoice::kAsWritten;
  std::string error;  // non-empty when the arguments make no sense
};

CommandLine ParseCommandLine(std::span<const std::string_view> arguments);
std::string UsageText();
std::string VersionText();

}  // namespace orvesta::driver
