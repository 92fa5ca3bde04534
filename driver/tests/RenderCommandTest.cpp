// `orvesta --render` run as a user runs it: the program writes the sound file, libsndfile
// reads it back, and it must hold exactly the frames the song renders to.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/RenderCommand.h"
#include "sound/TickRenderer.h"
#include "sound/s3m/S3mReader.h"
#include "sound/s3m/S3mWriter.h"
#include "testsupport/ScratchFolder.h"

namespace orvesta::driver {
namespace {

namespace fs = std::filesystem;

constexpr int kSpeed = 2;
constexpr int kTickFrames = sound::TickFrames(125);
// The song's last tick already reports the loop count of 1 (the status shows it on the tick
// before the song starts over), and the render ends with that tick.
constexpr int kSongFrames = 2 * sound::s3m::kRowsPerPattern * kSpeed * kTickFrames;

// Two patterns of notes on two channels at speed 2: 256 ticks.
std::vector<std::uint8_t> SongBytes() {
  sound::s3m::S3mWriter writer;
  writer.SetSongName("render");
  writer.SetInitialSpeed(kSpeed);
  writer.SetInitialTempo(125);
  writer.EnableChannels(2);
  sound::s3m::S3mInstrument instrument;
  instrument.name = "saw";
  for (int i = 0; i < 100; ++i) instrument.data.push_back(static_cast<std::int16_t>(i * 2 - 100));
  instrument.loop = true;
  instrument.loopEnd = 100;
  writer.AddInstrument(instrument);
  for (int pattern = 0; pattern < 2; ++pattern) {
    writer.AddPattern();
    for (int row = 0; row < sound::s3m::kRowsPerPattern; row += 8) {
      writer.SetEvent(pattern, row, row / 8 % 2,
                      {0, sound::s3m::S3mNote(4, row / 8), 1, sound::s3m::kEmptyVolume, 0, 0});
    }
  }
  writer.SetOrders({0, 1});
  return writer.Build().bytes;
}

// A song of silence `positions` patterns long at the slowest speed and tempo: 3,693 s for
// three, which the render cuts at its hour.
std::vector<std::uint8_t> LongSongBytes(int positions) {
  sound::s3m::S3mWriter writer;
  writer.SetSongName("long");
  writer.SetInitialSpeed(254);
  writer.SetInitialTempo(33);
  writer.EnableChannels(1);
  writer.AddPattern();
  writer.SetOrders(std::vector<std::uint8_t>(static_cast<std::size_t>(positions), 0));
  return writer.Build().bytes;
}
constexpr std::int64_t kLongSongTickFrames = 44100 * 5 / (2 * 33);

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// What the song renders to, straight from the renderer.
std::vector<std::int16_t> RenderedDirectly(
    const std::vector<std::uint8_t>& bytes,
    sound::st3::RuleChoice rules = sound::st3::RuleChoice::kAsWritten) {
  sound::s3m::Module module;
  std::unique_ptr<sound::TickRenderer> renderer;
  std::vector<std::int16_t> frames;
  if (sound::s3m::ReadS3m(bytes, module) != sound::SoundError::kOk ||
      sound::TickRenderer::Create(module, {.leadIn = false, .rules = rules}, renderer) !=
          sound::SoundError::kOk) {
    ADD_FAILURE() << "the song does not render";
    return frames;
  }
  std::vector<std::int16_t> tick(2 * sound::kMaxTickFrames);
  sound::TickStatus status;
  for (;;) {
    const int count = renderer->RenderTick(tick.data(), status);
    frames.insert(frames.end(), tick.begin(), tick.begin() + 2 * count);
    if (renderer->SongEnded()) break;
  }
  return frames;
}

struct SoundFileRead {
  bool opened = false;
  int format = 0;
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> frames;
};

SoundFileRead ReadSoundFile(const fs::path& path) {
  SoundFileRead read;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return read;
  read.opened = true;
  read.format = info.format;
  read.rate = info.samplerate;
  read.channels = info.channels;
  // A stream's header leaves the length open: read to the end.
  std::vector<std::int16_t> chunk(2 * 65536);
  for (sf_count_t got; (got = sf_readf_short(file, chunk.data(), 65536)) > 0;) {
    read.frames.insert(read.frames.end(), chunk.begin(), chunk.begin() + 2 * got);
  }
  sf_close(file);
  return read;
}

std::string ReadText(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

class RenderCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    song_ = (scratch_.Path() / "song.s3m").string();
    const std::vector<std::uint8_t> bytes = SongBytes();
    std::ofstream(song_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // Runs the program with `arguments` (and `tail`, a redirection of standard output) and
  // returns its exit status; what it wrote on standard error goes to errors_.
  int Run(const std::string& arguments, const std::string& tail = "> /dev/null") {
    const fs::path program = fs::path(ORVESTA_BINARY_DIR) / "orvesta";
    const fs::path errors = scratch_.Path() / "errors.txt";
    const std::string command =
        program.string() + " " + arguments + " 2> " + errors.string() + " " + tail;
    const int status = std::system(command.c_str());
    errors_ = ReadText(errors);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Path(const std::string& name) const { return (scratch_.Path() / name).string(); }

  // The program started with `arguments`, standard input empty, standard output and error
  // into the descriptors given (closed here in this process).
  pid_t Start(const std::vector<std::string>& arguments, int out, int err) {
    const std::string program = (fs::path(ORVESTA_BINARY_DIR) / "orvesta").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      const int nothing = ::open("/dev/null", O_RDWR);
      ::dup2(nothing, STDIN_FILENO);
      ::dup2(out >= 0 ? out : nothing, STDOUT_FILENO);
      ::dup2(err >= 0 ? err : nothing, STDERR_FILENO);
      ::signal(SIGPIPE, SIG_DFL);
      ::execv(argv[0], argv.data());
      _exit(127);
    }
    if (out >= 0) ::close(out);
    if (err >= 0 && err != out) ::close(err);
    return child;
  }

  struct Ended {
    int status = 0;
    long peakKilobytes = 0;  // the most memory the process held at once
  };
  static Ended Wait(pid_t child) {
    Ended ended;
    rusage usage{};
    EXPECT_EQ(::wait4(child, &ended.status, 0, &usage), child);
    ended.peakKilobytes = usage.ru_maxrss;
    return ended;
  }

  // Every byte the descriptor gives until its end, then closed.
  static std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
  }

  // The first `count` bytes the descriptor gives (fewer at its end).
  static std::string ReadSome(int fd, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t read = 0;
    for (ssize_t got; read < count && (got = ::read(fd, bytes.data() + read, count - read)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      read += static_cast<std::size_t>(got);
    }
    bytes.resize(read);
    return bytes;
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::ScratchFolder scratch_{"render"};
  std::string song_;
  std::string errors_;
};

TEST_F(RenderCommandTest, WritesTheWholeSongIntoEveryKindOfOutput) {
  struct Case {
    const char* name;
    std::string output;  // the argument of --render
    std::string tail;    // where standard output goes
    int format;          // the major format read back
  };
  const std::string piped = Path("piped.wav");
  const std::string redirected = Path("redirected.wav");
  const Case cases[] = {
      {"WAV", Path("song.wav"), "> /dev/null", SF_FORMAT_WAV},
      {"FLAC", Path("song.flac"), "> /dev/null", SF_FORMAT_FLAC},
      {"FLAC in capitals", Path("SONG.FLAC"), "> /dev/null", SF_FORMAT_FLAC},
      {"standard output into a pipe", "-", "| cat > " + piped, SF_FORMAT_WAV},
      {"standard output into a file", "-", "> " + redirected, SF_FORMAT_WAV},
  };
  const std::vector<std::int16_t> expected = RenderedDirectly(SongBytes());
  ASSERT_EQ(expected.size(), 2U * kSongFrames) << "the song's ticks times 882";
  for (const Case& c : cases) {
    ASSERT_EQ(Run("--render " + c.output + " " + song_, c.tail), 0) << c.name << ": " << errors_;
    EXPECT_EQ(errors_, "") << c.name;
    const std::string written =
        c.output != "-" ? c.output : (c.tail.find("cat") != std::string::npos ? piped : redirected);
    const SoundFileRead read = ReadSoundFile(written);
    ASSERT_TRUE(read.opened) << c.name;
    EXPECT_EQ(read.format, c.format | SF_FORMAT_PCM_16) << c.name;
    EXPECT_EQ(read.rate, 44100) << c.name;
    EXPECT_EQ(read.channels, 2) << c.name;
    EXPECT_EQ(read.frames.size(), expected.size()) << c.name;
    EXPECT_TRUE(read.frames == expected) << c.name << ": the frames differ from the song's";
  }
}

// A file saved by Impulse Tracker renders by its rules unless --rules=st3 asks for Scream
// Tracker 3's (its notes then land on whole periods, a little off the equal-tempered pitch).
TEST_F(RenderCommandTest, TheRulesChosenAreTheRulesRendered) {
  std::vector<std::uint8_t> bytes = SongBytes();
  bytes[0x28] = 0x14;  // Impulse Tracker 2.14
  bytes[0x29] = 0x32;
  const std::string song = Path("it.s3m");
  std::ofstream(song, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const std::vector<std::int16_t> written = RenderedDirectly(bytes);
  const std::vector<std::int16_t> st3 =
      RenderedDirectly(bytes, sound::st3::RuleChoice::kScreamTracker3);
  ASSERT_FALSE(written == st3) << "the song does not tell the rules apart";
  const struct {
    const char* option;
    const std::vector<std::int16_t>* expected;
  } cases[] = {{"", &written}, {"--rules=written", &written}, {"--rules=st3", &st3}};
  for (const auto& c : cases) {
    const std::string output = Path("rules.wav");
    ASSERT_EQ(Run("--render " + output + " " + c.option + " " + song), 0) << c.option << errors_;
    EXPECT_TRUE(ReadSoundFile(output).frames == *c.expected) << c.option;
  }
}

TEST_F(RenderCommandTest, ProblemsAreNamedWithTheirStatus) {
  std::ofstream(Path("notes.txt")) << "not a module\n";
  struct Case {
    const char* name;
    std::string arguments;
    int status;
    std::string message;  // a part of standard error
  };
  const Case cases[] = {
      {"not a module", "--render " + Path("a.wav") + " " + Path("notes.txt"), 1,
       Path("notes.txt") + ": not an S3M module\n"},
      {"missing module", "--render " + Path("a.wav") + " " + Path("gone.s3m"), 1,
       Path("gone.s3m") + ": no such file\n"},
      {"output in a missing folder", "--render " + Path("none/a.wav") + " " + song_, 1,
       Path("none/a.wav") + ": cannot be written"},
      {"no file", "--render " + Path("a.wav"), 2, "--render takes one FILE"},
      {"two files", "--render " + Path("a.wav") + " " + song_ + " " + song_, 2,
       "--render takes one FILE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.arguments), c.status) << c.name;
    EXPECT_NE(errors_.find(c.message), std::string::npos) << c.name << ": " << errors_;
    EXPECT_FALSE(fs::exists(Path("a.wav"))) << c.name;
  }
}

TEST_F(RenderCommandTest, ASongThatGoesOnTooLongIsCutWithANote) {
  std::ostringstream problems;
  const std::string output = Path("cut.wav");
  EXPECT_EQ(
      RunRender({.module = song_, .output = output, .problems = &problems, .longestSeconds = 1}),
      0);
  EXPECT_EQ(problems.str(), song_ +
                                ": the song is still playing after 1 s (it may loop for ever): "
                                "the first 1 s are written\n");
  const SoundFileRead read = ReadSoundFile(output);
  // Whole ticks, up to the first that reaches a second.
  EXPECT_EQ(read.frames.size(), 2U * ((44100 + kTickFrames - 1) / kTickFrames) * kTickFrames);
}

}  // namespace
}  // namespace orvesta::driver

namespace orvesta::driver {
namespace {

TEST_F(RenderCommandTest, AnOutputThatIsTheModuleIsRefusedAndTheModuleKept) {
  const std::string original = ReadText(song_);
  fs::create_symlink(song_, Path("link.wav"));
  fs::create_hard_link(song_, Path("hard.wav"));
  struct Case {
    const char* name;
    std::string output;
    std::string tail;
  };
  const Case cases[] = {
      {"the same name", song_, "> /dev/null"},
      {"a symbolic link to it", Path("link.wav"), "> /dev/null"},
      {"a hard link to it", Path("hard.wav"), "> /dev/null"},
      {"standard output appended to it", "-", ">> " + song_},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("--render " + c.output + " " + song_, c.tail), 1) << c.name;
    EXPECT_NE(errors_.find(": is the module being rendered (" + song_ + ")"), std::string::npos)
        << c.name << ": " << errors_;
    EXPECT_TRUE(ReadText(song_) == original) << c.name << ": the module changed";
  }
  EXPECT_TRUE(fs::is_symlink(Path("link.wav")));
}

TEST_F(RenderCommandTest, ALinkToAnotherFileKeepsItsLinkAndTheFileGetsTheSound) {
  std::ofstream(Path("target.wav")) << "old sound";
  fs::permissions(Path("target.wav"), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(Path("target.wav"), Path("link.wav"));
  ASSERT_EQ(Run("--render " + Path("link.wav") + " " + song_), 0) << errors_;
  EXPECT_TRUE(fs::is_symlink(Path("link.wav")));
  EXPECT_EQ(ReadSoundFile(Path("target.wav")).frames.size(), 2U * kSongFrames);
  EXPECT_EQ(fs::status(Path("target.wav")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(FolderEntries(),
            (std::vector<std::string>{"errors.txt", "link.wav", "song.s3m", "target.wav"}));
}

// The render is ended while it writes (its first block has gone into the folder): the file
// that was there is left as it was, and an ending signal takes the half-written part away
// with it. A kill leaves its part, which the next render of that name clears.
TEST_F(RenderCommandTest, AnInterruptedRenderLeavesTheOldFileAsItWas) {
  const std::string longSong = Path("long.s3m");
  WriteBytes(longSong, LongSongBytes(3));
  for (const char* name : {"old.wav", "old.flac"}) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
      SCOPED_TRACE(std::string(name) + " " + strsignal(signal));
      std::ofstream(Path(name)) << "old sound";
      const std::vector<std::string> before = FolderEntries();
      const int watch = inotify_init1(IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      ASSERT_GE(inotify_add_watch(watch, scratch_.Path().c_str(), IN_MODIFY), 0);
      const pid_t child = Start({"--render", Path(name), longSong}, -1, -1);
      // The first write into the folder (before the mend, into the old file itself).
      alignas(inotify_event) char events[4096];
      ASSERT_GT(::read(watch, events, sizeof events), 0);
      ::close(watch);
      ASSERT_EQ(::kill(child, signal), 0);
      const Ended ended = Wait(child);
      ASSERT_TRUE(WIFSIGNALED(ended.status)) << ended.status;
      EXPECT_EQ(WTERMSIG(ended.status), signal);
      EXPECT_EQ(ReadText(Path(name)), "old sound");
      std::vector<std::string> expected = before;
      if (signal == SIGKILL) {
        expected.push_back("." + std::string(name) + ".part-" + std::to_string(child));
        std::sort(expected.begin(), expected.end());
      }
      EXPECT_EQ(FolderEntries(), expected);
    }
    // The part the kill left is cleared by the next render of the name.
    ASSERT_EQ(Run("--render " + Path(name) + " " + song_), 0) << errors_;
    EXPECT_EQ(ReadSoundFile(Path(name)).frames.size(), 2U * kSongFrames);
    for (const std::string& entry : FolderEntries()) {
      EXPECT_EQ(entry.find(".part-"), std::string::npos) << entry;
    }
  }
}

// A pipe gets the sound as the song renders, never the whole song held first: an hour's
// WAV (635 MB) passes through a process that holds a small part of it.
TEST_F(RenderCommandTest, APipeIsStreamedInBoundedMemory) {
  const std::string longSong = Path("long.s3m");
  WriteBytes(longSong, LongSongBytes(3));
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  const pid_t child = Start({"--render", "-", longSong}, pipeEnds[1], -1);
  const std::string bytes = ReadAll(pipeEnds[0]);
  const Ended ended = Wait(child);
  ASSERT_TRUE(WIFEXITED(ended.status)) << ended.status;
  EXPECT_EQ(WEXITSTATUS(ended.status), 0);
  const std::int64_t frames =
      ((3600 * 44100 + kLongSongTickFrames - 1) / kLongSongTickFrames) * kLongSongTickFrames;
  ASSERT_EQ(static_cast<std::int64_t>(bytes.size()), 44 + 4 * frames);
  // The lengths a stream cannot know, as other tools write them.
  EXPECT_EQ(bytes.substr(0, 12), std::string("RIFF\xFF\xFF\xFF\xFFWAVE", 12));
  EXPECT_EQ(bytes.substr(36, 8), std::string("data\xFF\xFF\xFF\xFF", 8));
  EXPECT_LT(ended.peakKilobytes * 1024, static_cast<long>(bytes.size() / 4))
      << "peak " << ended.peakKilobytes << " KB";
}

// A reader that stops early (`| head -c 100`) ends the render at its next write, quietly
// and by SIGPIPE as any program in a pipeline ends, which shells report as status 141.
TEST_F(RenderCommandTest, APipeClosedEarlyEndsTheRenderAtOnce) {
  const std::string longSong = Path("long.s3m");
  WriteBytes(longSong, LongSongBytes(3));
  for (const char* output : {"-", "piped.flac"}) {
    SCOPED_TRACE(output);
    int pipeEnds[2];
    int errorEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(errorEnds, O_CLOEXEC), 0);
    std::vector<std::string> arguments{"--render", output, longSong};
    if (output != std::string("-")) {
      ASSERT_EQ(::mkfifo(Path(output).c_str(), 0600), 0);
      arguments[1] = Path(output);
    }
    const pid_t child =
        Start(arguments, output == std::string("-") ? pipeEnds[1] : -1, errorEnds[1]);
    int reader = pipeEnds[0];
    if (output != std::string("-")) {
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
      reader = ::open(Path(output).c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(reader, 0);
    }
    EXPECT_EQ(ReadSome(reader, 100).size(), 100U);
    ::close(reader);
    const Ended ended = Wait(child);
    ASSERT_TRUE(WIFSIGNALED(ended.status)) << ended.status;
    EXPECT_EQ(WTERMSIG(ended.status), SIGPIPE);
    // Before its end: an hour's WAV held whole would be 635 MB.
    EXPECT_LT(ended.peakKilobytes, 160 * 1024);
    const std::string errors = ReadAll(errorEnds[0]);
    EXPECT_TRUE(errors.empty() ||
                errors.find("waiting for a program to read it") != std::string::npos)
        << errors;
  }
}

// A FIFO is a pipe with a name: the render waits for its reader (and says so), then streams.
TEST_F(RenderCommandTest, AFifoWaitsForItsReaderAndIsStreamed) {
  for (const char* name : {"fifo.wav", "fifo.flac"}) {
    SCOPED_TRACE(name);
    const std::string fifo = Path(name);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int errorEnds[2];
    ASSERT_EQ(::pipe2(errorEnds, O_CLOEXEC), 0);
    const pid_t child = Start({"--render", fifo, song_}, -1, errorEnds[1]);
    // The note comes before the wait, so nothing here reads the FIFO before it is written.
    const std::string note = "orvesta: " + fifo + ": waiting for a program to read it\n";
    EXPECT_EQ(ReadSome(errorEnds[0], note.size()), note);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::string bytes = ReadAll(reader);
    const Ended ended = Wait(child);
    ASSERT_TRUE(WIFEXITED(ended.status)) << ended.status;
    EXPECT_EQ(WEXITSTATUS(ended.status), 0);
    EXPECT_EQ(ReadAll(errorEnds[0]), "");
    const fs::path copy = Path(std::string("copy-") + name);
    std::ofstream(copy, std::ios::binary) << bytes;
    const SoundFileRead read = ReadSoundFile(copy);
    ASSERT_TRUE(read.opened);
    EXPECT_EQ(read.frames, RenderedDirectly(SongBytes()));
    EXPECT_TRUE(fs::is_fifo(fifo));
  }
}

}  // namespace
}  // namespace orvesta::driver
