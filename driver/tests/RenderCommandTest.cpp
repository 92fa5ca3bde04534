// `orvesta --render` run as a user runs it: the program writes the sound file, libsndfile
// reads it back, and it must hold exactly the frames the song renders to.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cstdint>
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
  // libsndfile requires the format field to be zero when it opens a file with a header for
  // reading.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return read;
  read.opened = true;
  read.format = info.format;
  read.rate = info.samplerate;
  read.channels = info.channels;
  // The buffer is first sized from the header, then cut to the frames really read, so a header
  // that promises more than the file holds shows up as a short vector. The factor 2 takes the file
  // as stereo.
  read.frames.resize(static_cast<std::size_t>(info.frames * info.channels));
  read.frames.resize(
      static_cast<std::size_t>(sf_readf_short(file, read.frames.data(), info.frames) * 2));
  sf_close(file);
  return read;
}

std::string ReadText(const fs::path& path) {
  std::ostringstream text;
  // A file that cannot be opened gives an empty string, the same as an empty file.
  text << std::ifstream(path).rdbuf();
  return text.str();
}

class RenderCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    song_ = (scratch_.Path() / "song.s3m").string();
    const std::vector<std::uint8_t> bytes = SongBytes();
    // The temporary stream is flushed and closed at the end of this statement, so the module is
    // complete on disk before a test starts the program.
    std::ofstream(song_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // Runs the program with `arguments` (and `tail`, a redirection of standard output) and
  // returns its exit status; what it wrote on standard error goes to errors_.
  int Run(const std::string& arguments, const std::string& tail = "> /dev/null") {
    const fs::path program = fs::path(ORVESTA_BINARY_DIR) / "orvesta";
    const fs::path errors = scratch_.Path() / "errors.txt";
    // The redirection of standard error comes before the tail. With a tail such as "| cat > file"
    // it therefore still belongs to the program and not to cat. Each run overwrites errors.txt, so
    // errors_ holds the messages of the latest run alone.
    const std::string command =
        program.string() + " " + arguments + " 2> " + errors.string() + " " + tail;
    const int status = std::system(command.c_str());
    errors_ = ReadText(errors);
    // std::system returns a wait status, not an exit code, so it has to be unpacked. The -1 for an
    // abnormal end equals none of the statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Path(const std::string& name) const { return (scratch_.Path() / name).string(); }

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
  // The capitals case needs the FLAC extension to be recognised in either case. A pipe cannot be
  // rewound, so the piped WAV must read back in full without its header being patched at the end.
  const Case cases[] = {
      {"WAV", Path("song.wav"), "> /dev/null", SF_FORMAT_WAV},
      {"FLAC", Path("song.flac"), "> /dev/null", SF_FORMAT_FLAC},
      {"FLAC in capitals", Path("SONG.FLAC"), "> /dev/null", SF_FORMAT_FLAC},
      {"standard output into a pipe", "-", "| cat > " + piped, SF_FORMAT_WAV},
      {"standard output into a file", "-", "> " + redirected, SF_FORMAT_WAV},
  };
  const std::vector<std::int16_t> expected = RenderedDirectly(SongBytes());
  // 255 ticks of 882 frames are 224910 frames, or 449820 samples. Checking this first keeps an
  // empty or short reference from being compared with the files.
  ASSERT_EQ(expected.size(), 2U * kSongFrames) << "the song's ticks times 882";
  for (const Case& c : cases) {
    ASSERT_EQ(Run("--render " + c.output + " " + song_, c.tail), 0) << c.name << ": " << errors_;
    EXPECT_EQ(errors_, "") << c.name;
    // For "-" the file to read is told from the tail: one containing "cat" means the piped file,
    // any other the redirected one. A new standard output case has to fit this choice.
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
  // Status 1 goes with files that cannot be read or written, status 2 with a wrong number of FILE
  // arguments.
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
    // The cases share one folder, so an a.wav left by one case would also fail those after it.
    EXPECT_FALSE(fs::exists(Path("a.wav"))) << c.name;
  }
}

TEST_F(RenderCommandTest, ASongThatGoesOnTooLongIsCutWithANote) {
  std::ostringstream problems;
  const std::string output = Path("cut.wav");
  // This calls RunRender in the test's own process, where the limit can be set to 1 s. The song
  // lasts about 5.1 s, so it is cut, and the result is still 0.
  EXPECT_EQ(
      RunRender({.module = song_, .output = output, .problems = &problems, .longestSeconds = 1}),
      0);
  EXPECT_EQ(problems.str(), song_ + ": the song does not end; its first 1 s are written\n");
  // With 882 frames a tick, (44100 + 881) / 882 gives 50 ticks, exactly 44100 frames or 88200
  // samples.
  const SoundFileRead read = ReadSoundFile(output);
  // Whole ticks, up to the first that reaches a second.
  EXPECT_EQ(read.frames.size(), 2U * ((44100 + kTickFrames - 1) / kTickFrames) * kTickFrames);
}

}  // namespace
}  // namespace orvesta::driver
