// The entry of the disk: read the command line, find the songs, pick the front end, run the
// program.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/CommandLine.h"
#include "driver/DemoSongs.h"
#include "driver/FrontEndChoice.h"
#include "driver/Program.h"
#include "driver/ProgramExit.h"
#include "driver/RenderCommand.h"
#include "driver/SongFiles.h"
#include "frontend/VisibleText.h"
#include "screen/Clock.h"

namespace {

using namespace orvesta;

// A line on standard error that may hold outside text (a path, an environment value, an
// argument): its control bytes are shown, never sent to the terminal.
void PrintProblem(const std::string& problem) {
  std::fprintf(stderr, "orvesta: %s\n", frontend::VisibleText(problem).c_str());
}

// The demo-song folder with every song written that was missing, or nothing after a message.
std::optional<std::filesystem::path> PrepareDemoSongFolder() {
  std::string error;
  const auto folder =
      driver::DemoSongFolder([](const char* name) { return std::getenv(name); }, error);
  if (!folder) {
    PrintProblem(error);
    return std::nullopt;
  }
  const driver::DemoSongsResult result =
      driver::PrepareDemoSongs(*folder, [&folder](std::string& composeError) {
        // Composing takes a moment, once: say what is happening.
        std::printf("orvesta: writing the demo songs into %s\n",
                    frontend::VisibleText(folder->string()).c_str());
        std::fflush(stdout);
        return driver::ComposeDemoSongs(composeError);
      });
  for (const std::string& note : result.notes) PrintProblem(note);
  if (!result.Ok()) {
    PrintProblem(result.error);
    return std::nullopt;
  }
  return folder;
}

std::optional<std::filesystem::path> SongFolder(const driver::CommandLine& commandLine) {
  switch (commandLine.songSource) {
    case driver::SongSource::kFolder:
      return commandLine.songFolder;
    case driver::SongSource::kDemo:
      return PrepareDemoSongFolder();
    case driver::SongSource::kCurrentFolder:
      break;
  }
  return std::filesystem::path(".");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const driver::CommandLine commandLine = driver::ParseCommandLine(arguments);
  if (!commandLine.error.empty()) {
    PrintProblem(commandLine.error);
    std::fprintf(stderr, "\n%s", driver::UsageText().c_str());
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
  if (commandLine.render) {
    return driver::RunRender({.module = commandLine.files.front(),
                              .output = commandLine.renderTo,
                              .problems = &std::cerr,
                              .progress = ::isatty(STDERR_FILENO) ? stderr : nullptr,
                              .rules = commandLine.rules});
  }
  const std::optional<std::filesystem::path> songFolder = SongFolder(commandLine);
  if (!songFolder) return driver::kExitFailure;
  if (commandLine.files.empty()) {
    if (const std::string problem = driver::SongFolderProblem(*songFolder); !problem.empty()) {
      std::fprintf(stderr, "orvesta: %s\n", frontend::VisibleText(problem).c_str());
      return driver::kExitFailure;
    }
  }

  screen::SystemClock clock;
  int status = driver::kExitFailure;
  // The named files that cannot be played are named once the screen is given back: a line
  // written while the terminal shows the player would only flash over it.
  std::ostringstream problems;
  {
    // The front end is closed (the terminal restored, its console lines printed) before the
    // process ends.
    driver::ChosenFrontEnd frontEnd(commandLine.frontEnd);
    driver::Program program({.frontEnd = frontEnd,
                             .clock = clock,
                             .songFolder = *songFolder,
                             .playFiles = commandLine.files,
                             .problems = &problems,
                             .rules = commandLine.rules});
    status = program.Run();
  }
  std::fputs(problems.str().c_str(), stderr);
  std::fflush(stdout);
  return status;
}
