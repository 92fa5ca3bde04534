// The entry of the disk: read the command line, pick the front end, run the program.

#include <cstdio>
#include <string_view>
#include <vector>

#include "driver/CommandLine.h"
#include "driver/FrontEndChoice.h"
#include "driver/Program.h"
#include "driver/ProgramExit.h"
#include "screen/Clock.h"

int main(int argc, char** argv) {
  using namespace orvesta;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const driver::CommandLine commandLine = driver::ParseCommandLine(arguments);
  if (!commandLine.error.empty()) {
    std::fprintf(stderr, "orvesta: %s\n\n%s", commandLine.error.c_str(),
                 driver::UsageText().c_str());
    return 2;
  }
  if (commandLine.showHelp) {
    std::fputs(driver::UsageText().c_str(), stdout);
    return 0;
  }
  if (commandLine.showVersion) {
    std::fputs(driver::VersionText().c_str(), stdout);
    return 0;
  }

  screen::SystemClock clock;
  int status = driver::kExitFailure;
  {
    // The front end is closed (the terminal restored, its console lines printed) before the
    // process ends.
    driver::ChosenFrontEnd frontEnd(commandLine.frontEnd);
    driver::Program program({.frontEnd = frontEnd, .clock = clock});
    status = program.Run();
  }
  std::fflush(stdout);
  return status;
}
