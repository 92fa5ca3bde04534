#pragma once
// The command line: which front end to use, or a help or version request.

#include <span>
#include <string>
#include <string_view>

namespace orvesta::driver {

enum class FrontEndKind { kAutomatic, kWindow, kTerminal };

struct CommandLine {
  FrontEndKind frontEnd = FrontEndKind::kAutomatic;
  bool showHelp = false;
  bool showVersion = false;
  std::string error;  // non-empty when the arguments make no sense
};

CommandLine ParseCommandLine(std::span<const std::string_view> arguments);
std::string UsageText();
std::string VersionText();

}  // namespace orvesta::driver
