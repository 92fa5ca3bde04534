#include "driver/CommandLine.h"

namespace orvesta::driver {

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  for (std::string_view argument : arguments) {
    if (argument == "--window") {
      line.frontEnd = FrontEndKind::kWindow;
    } else if (argument == "--terminal") {
      line.frontEnd = FrontEndKind::kTerminal;
    } else if (argument == "--help" || argument == "-h") {
      line.showHelp = true;
    } else if (argument == "--version") {
      line.showVersion = true;
    } else {
      line.error = "unknown argument '" + std::string(argument) + "'";
      return line;
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: orvesta [--window | --terminal]\n"
         "\n"
         "Plays the six songs of the disk from the current folder.\n"
         "\n"
         "  --window     show the disk in a window (the default when a display opens)\n"
         "  --terminal   show the disk in this terminal (needs 80x25, 80x50 while playing)\n"
         "  --help       show this text\n"
         "  --version    show the version\n"
         "\n"
         "Keys in the menu: Up/Down choose a song, Enter plays it, Esc quits.\n";
}

std::string VersionText() {
  return "orvesta " ORVESTA_VERSION "\n";
}

}  // namespace orvesta::driver
