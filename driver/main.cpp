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
#include "driver/ProblemLines.h"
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

// Someone who starts the disk where its songs are not (the installed program in any folder)
// learns what they can play instead. The demo songs' own check failing needs no such line: the
// notes of their folder say what is wrong there.
std::string MissingSongsHint(const driver::CommandLine& commandLine) {
  if (commandLine.songSource == driver::SongSource::kDemo) return {};
  return "Try 'orvesta --demo' (the disk's own songs) or 'orvesta FILE...' (S3M files).";
}

// The demo songs are played with --demo, or from their folder named in any other way: their
// menu shows their own playing times, not those of the songs they stand in for.
bool AreTheDemoSongs(const driver::CommandLine& commandLine, const std::filesystem::path& folder) {
  if (commandLine.songSource == driver::SongSource::kDemo) return true;
  std::string error;
  const auto demoFolder =
      driver::DemoSongFolder([](const char* name) { return std::getenv(name); }, error);
  std::error_code sameError;
  return demoFolder && std::filesystem::equivalent(folder, *demoFolder, sameError);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const driver::CommandLine commandLine = driver::ParseCommandLine(arguments);
  if (!commandLine.error.empty()) {
    // The mistake and where to read more; the whole text would push the mistake off the screen.
    PrintProblem(commandLine.error);
    std::fputs("Try 'orvesta --help' for more information.\n", stderr);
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
  // Lines about files go out with the program's name in front, as the other lines here do.
  driver::ProblemLines fileProblems("orvesta: ", std::cerr);
  if (commandLine.render) {
    return driver::RunRender({.module = commandLine.files.front(),
                              .output = commandLine.renderTo,
                              .problems = &fileProblems,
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
  // The named files that cannot be played are named at the check, before anything is shown, so
  // they are read before the list starts; one that fails later, at its turn, once the screen is
  // given back: a line written while the terminal shows the player would only flash over it.
  std::ostringstream laterProblems;
  driver::ProblemLines turnProblems("orvesta: ", laterProblems);
  {
    // The front end is closed (the terminal restored, its console lines printed) before the
    // process ends.
    driver::ChosenFrontEnd frontEnd(commandLine.frontEnd);
    driver::Program program({.frontEnd = frontEnd,
                             .clock = clock,
                             .songFolder = *songFolder,
                             .playFiles = commandLine.files,
                             .problems = &fileProblems,
                             .turnProblems = &turnProblems,
                             .missingSongsHint = MissingSongsHint(commandLine),
                             .measureMenuTimes = AreTheDemoSongs(commandLine, *songFolder),
                             .rules = commandLine.rules});
    status = program.Run();
  }
  std::fputs(laterProblems.str().c_str(), stderr);
  std::fflush(stdout);
  return status;
}
