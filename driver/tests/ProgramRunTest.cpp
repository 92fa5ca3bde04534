// The built program run as a user runs it, on a pseudo-terminal of its own with standard error
// caught apart: what reaches the user's terminal besides the screen is the program's own
// lines only, with outside text shown rather than obeyed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sound/s3m/S3mWriter.h"
#include "testsupport/ScratchFolder.h"

namespace orvesta::driver {
namespace {

namespace fs = std::filesystem;

struct Finished {
  int status = -1;     // the exit status, or -1 when the program did not exit by itself
  std::string errors;  // everything written to standard error
  // With a text to break on: it came on standard error while the program still ran.
  bool brokeWhileRunning = false;
};

struct Setting {
  const char* name;
  std::string value;  // set in the program's environment
};

// What the user does once the terminal shows a text: keys typed, signals sent.
struct Action {
  std::string shown;                    // empty: nothing is done
  std::function<void(pid_t, int)> act;  // the program's process and the terminal
};

// Runs build/orvesta with the arguments on an 80x50 pseudo-terminal. The bound only keeps a
// broken program from hanging the suite. With `breakOn`, Ctrl-C is typed once standard error
// holds that text; with an `action`, it is done once the terminal has shown its text.
Finished RunProgram(const std::vector<std::string>& arguments, const std::vector<Setting>& settings,
                    const std::string& breakOn = {}, const Action& action = {}) {
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) return {};
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 50;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    for (const Setting& setting : settings) setenv(setting.name, setting.value.c_str(), 1);
    // The machine's own sound: the run decides it through the settings alone.
    unsetenv("SDL_AUDIODRIVER");
    dup2(errors[1], STDERR_FILENO);
    const std::string program = std::string(ORVESTA_BINARY_DIR) + "/orvesta";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(errors[1]);
  Finished finished;
  bool errorsOpen = true;
  bool terminalOpen = true;
  bool acted = action.shown.empty();
  std::string shown;  // the terminal's output until the action
  char buffer[4096];
  for (int round = 0; round < 6000 && (errorsOpen || terminalOpen); ++round) {
    pollfd ends[2] = {{errors[0], POLLIN, 0}, {master, POLLIN, 0}};
    if (poll(ends, 2, 10) <= 0) continue;
    if (ends[0].revents != 0) {
      const ssize_t count = read(errors[0], buffer, sizeof buffer);
      if (count > 0) finished.errors.append(buffer, static_cast<std::size_t>(count));
      errorsOpen = count > 0;
    }
    if (ends[1].revents != 0) {
      const ssize_t count = read(master, buffer, sizeof buffer);
      terminalOpen = count > 0;
      if (!acted && count > 0) {
        shown.append(buffer, static_cast<std::size_t>(count));
        if (shown.find(action.shown) != std::string::npos) {
          acted = true;
          action.act(child, master);
        }
      }
    }
    if (!breakOn.empty() && !finished.brokeWhileRunning &&
        finished.errors.find(breakOn) != std::string::npos && terminalOpen) {
      finished.brokeWhileRunning = write(master, "\x03", 1) == 1;
    }
  }
  // Both ends closed: the program has gone, or is going. Still open: it hangs.
  if (errorsOpen || terminalOpen) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) finished.status = WEXITSTATUS(status);
  close(errors[0]);
  close(master);
  return finished;
}

// A song of seven rows that ends by itself: a break on row 6 leads back to the start.
void WriteShortSong(const fs::path& path) {
  sound::s3m::S3mWriter writer;
  writer.SetSongName("Short");
  writer.EnableChannels(1);
  sound::s3m::S3mInstrument instrument;
  instrument.name = "tone";
  instrument.data = {0, 40, 80, 40, 0, -40, -80, -40};
  writer.AddInstrument(instrument);
  writer.AddPattern();
  writer.SetOrders({0});
  writer.SetEvent(0, 6, 0, sound::s3m::PatternEvent{.command = 3});
  const sound::s3m::S3mBuildResult built = writer.Build();
  ASSERT_TRUE(built.Ok()) << built.error;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(built.bytes.data()),
             static_cast<std::streamsize>(built.bytes.size()));
}

TEST(ProgramRunTest, OutsideTextOnStandardErrorHasItsControlBytesShown) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<Setting> settings;
    std::string expected;  // a line of what standard error holds
  };
  const Case cases[] = {
      {"an unknown argument", {"--\x1b]0;owned\x07"}, {}, "\\033]0;owned\\007"},
      {"a file that cannot be played",
       {"--terminal", "/nonexistent/\x1b[2J\x1b]52;c;aGk=\x07.s3m"},
       {},
       "/nonexistent/\\033[2J\\033]52;c;aGk=\\007.s3m: no such file\n"},
      {"a demo-song folder that cannot be made",
       {"--demo"},
       {{"XDG_CACHE_HOME", "/dev/null/\x1b]0;owned\x07"}},
       "/dev/null/\\033]0;owned\\007/orvesta/demo-songs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Finished run = RunProgram(c.arguments, c.settings);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find(c.expected), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\x1b'), std::string::npos) << "no escape reached the terminal";
    EXPECT_EQ(run.errors.find('\x07'), std::string::npos);
  }
}

// A file in another tracker's format is named for it, with the program's name, while the
// list is still to play: the line is there to read before the player screen covers the
// terminal, and stays after it. The song that can be played lasts long enough to be broken.
TEST(ProgramRunTest, AFileOfAnotherFormatIsNamedBeforeTheListPlays) {
  testsupport::ScratchFolder scratch("program-run-format");
  const fs::path song = scratch.Path() / "long.s3m";
  sound::s3m::S3mWriter writer;
  writer.EnableChannels(1);
  writer.AddPattern();
  writer.SetOrders({0, 0, 0, 0, 0, 0, 0, 0});
  const sound::s3m::S3mBuildResult built = writer.Build();
  ASSERT_TRUE(built.Ok()) << built.error;
  std::ofstream(song, std::ios::binary)
      .write(reinterpret_cast<const char*>(built.bytes.data()),
             static_cast<std::streamsize>(built.bytes.size()));
  const fs::path other = scratch.Path() / "tune.xm";
  std::ofstream(other, std::ios::binary) << "Extended Module: tune" << std::string(400, '\0');

  const std::string line = "orvesta: " + other.string() +
                           ": a FastTracker 2 module (.xm): Orvesta plays Scream Tracker 3 "
                           "modules only\n";
  const Finished run = RunProgram({"--terminal", other.string(), song.string()},
                                  {{"SDL_AUDIODRIVER", "dummy"}}, line);
  EXPECT_TRUE(run.brokeWhileRunning) << run.errors;
  EXPECT_EQ(run.errors, line) << "said once, before the list";
}

// The program's own mistakes and missing songs: one line that says what, one that says
// what to do.
TEST(ProgramRunTest, AMistakeOrAMissingSongSaysWhatToDo) {
  testsupport::ScratchFolder scratch("program-run-empty");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string errors;
  };
  const Case cases[] = {
      {"an unknown option",
       {"--loud"},
       2,
       "orvesta: unknown argument '--loud'\nTry 'orvesta --help' for more information.\n"},
      {"a file that is not there",
       {"--terminal", "nosuch.s3m"},
       1,
       "orvesta: nosuch.s3m: no such file\n"},
      {"a folder without the songs",
       {"--terminal", "--songs", scratch.Path().string()},
       1,
       "KELVRANE.S3M is missing or corrupt.\nTry 'orvesta --demo' (the disk's own songs) or "
       "'orvesta FILE...' (S3M files).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Finished run = RunProgram(c.arguments, {});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
  }
}

// ALSA's library, without a card to open (its configuration empty here, as on a machine with
// no sound card) and with no sound server to reach, complains on standard error every time
// SDL tries it. The song plays silently and nothing but the screen reaches the terminal.
TEST(ProgramRunTest, NoSoundCardLeavesStandardErrorEmpty) {
  testsupport::ScratchFolder scratch("program-run");
  const fs::path song = scratch.Path() / "short.s3m";
  WriteShortSong(song);
  const fs::path noCards = scratch.Path() / "alsa.conf";
  std::ofstream(noCards).close();
  const Finished run =
      RunProgram({"--terminal", song.string()},
                 {{"ALSA_CONFIG_PATH", noCards.string()},
                  {"PULSE_SERVER", "unix:" + (scratch.Path() / "no-server").string()},
                  {"PIPEWIRE_REMOTE", (scratch.Path() / "no-pipewire").string()},
                  {"XDG_RUNTIME_DIR", scratch.Path().string()}});
  EXPECT_EQ(run.status, 0) << "the song ended by itself";
  EXPECT_EQ(run.errors, "");
}

// Glissando on, then a slide towards a note of octave 11, whose period is 0: the search for
// the nearest semitone once spun there for ever on the audio thread, and the program with it.
void WriteGlissandoSong(const fs::path& path) {
  sound::s3m::S3mWriter writer;
  writer.SetSongName("glissando");
  writer.EnableChannels(1);
  sound::s3m::S3mInstrument instrument;
  instrument.name = "tone";
  instrument.data = {0, 40, 80, 40, 0, -40, -80, -40};
  instrument.loop = true;
  instrument.loopEnd = 8;
  writer.AddInstrument(instrument);
  writer.AddPattern();
  writer.SetOrders({0});
  writer.SetEvent(0, 0, 0,
                  {0, sound::s3m::S3mNote(4, 0), 1, 64, sound::s3m::S3mCommand('S'), 0x11});
  writer.SetEvent(0, 1, 0,
                  {0, sound::s3m::S3mNote(11, 0), 0, sound::s3m::kEmptyVolume,
                   sound::s3m::S3mCommand('G'), 0xFF});
  const sound::s3m::S3mBuildResult built = writer.Build();
  ASSERT_TRUE(built.Ok()) << built.error;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(built.bytes.data()),
             static_cast<std::streamsize>(built.bytes.size()));
}

// The song plays (its name is on the player screen), and every way out ends the program by
// itself: the fade of one Esc and the stop of two, the break key, SIGTERM.
TEST(ProgramRunTest, ASlideTowardsPeriodZeroEndsEveryWayOut) {
  testsupport::ScratchFolder scratch("program-run");
  const fs::path song = scratch.Path() / "glissando.s3m";
  WriteGlissandoSong(song);
  const auto type = [](std::string keys) {
    return [keys](pid_t, int terminal) {
      ASSERT_EQ(write(terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    };
  };
  struct Case {
    const char* what;
    std::function<void(pid_t, int)> act;
    int status;
  };
  const Case cases[] = {
      {"Esc", type("\x1b"), 0},
      {"Esc twice", type("\x1b\x1b"), 0},
      {"Ctrl-C", type("\x03"), 255},
      {"SIGTERM", [](pid_t child, int) { kill(child, SIGTERM); }, 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Finished run = RunProgram({"--terminal", song.string()}, {}, {}, {"glissando", c.act});
    EXPECT_EQ(run.status, c.status) << "-1: the program did not end by itself";
  }
}

}  // namespace
}  // namespace orvesta::driver
