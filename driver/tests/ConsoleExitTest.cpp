// The sound-system error exit with the real sound system: a device that does not open, a
// module file that is missing or damaged.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "driver/ConsoleExit.h"
#include "driver/ProgramExit.h"
#include "frontend/Headless.h"
#include "sound/device/ManualAudioDevice.h"
#include "testsupport/ScreenCells.h"
#include "testsupport/SharedModules.h"

namespace orvesta::driver {
namespace {

namespace fs = std::filesystem;

// Drives SoundErrorExit with a real SoundSystem over a manual audio device, and a headless front
// end that records the console lines. The fixture starts each test on a 50-row screen with a
// scratch folder for damaged module files. A test provokes an error, passes it to the exit, then
// checks the status, the one error line and the 25-row screen. The last test stops at the loader
// and checks only that cut files are refused.
std::vector<char> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SoundErrorExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes that run at the same time out of each other's files.
    folder_ = fs::temp_directory_path() / ("orvesta-sounderror-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // The program shows the 50-row player screen when a song fails to load.
    text_.SetTextMode50();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the exit and returns the status it ended with.
  int ExitWith(sound::SoundSystem& sound, sound::SoundError error) {
    // The exit reports its status by throwing ProgramExit, so the catch is the expected way out.
    // Coming back normally gives -1, which no test accepts.
    try {
      SoundErrorExit(text_, sound, error);
    } catch (const ProgramExit& exit) {
      return exit.code;
    }
    return -1;
  }

  void ExpectOneErrorLine(const std::string& line) {
    // An assertion, because the next lines index the first element, which an empty list does not
    // have.
    ASSERT_EQ(frontEnd_.ConsoleLines().size(), 1u);
    EXPECT_EQ(frontEnd_.ConsoleLines()[0].text, line);
    EXPECT_TRUE(frontEnd_.ConsoleLines()[0].isError);
    // The fixture set 50 rows, so 25 here shows that the exit itself changed the mode.
    EXPECT_EQ(vga_.rows, 25) << "plain 80x25 text";
    EXPECT_EQ(testsupport::TextAt(vga_, 1, 1, static_cast<int>(line.size())), line);
  }

  fs::path folder_;
  screen::VgaText vga_;
  frontend::HeadlessFrontEnd frontEnd_;
  screen::ManualClock clock_;
  // Must stay declared after the three members it is built from, since members are constructed in
  // the order of declaration.
  screen::TextLayer text_{vga_, frontEnd_, clock_};
};

TEST_F(SoundErrorExitTest, ADeviceThatDoesNotOpen) {
  sound::SoundSystem sound([] {
    return std::make_unique<sound::device::ManualAudioDevice>(
        sound::device::ManualAudioDevice::Options{.failOpen = true});
  });
  const sound::SoundError error = sound.SoundInit();
  ASSERT_NE(error, sound::SoundError::kOk);
  EXPECT_EQ(ExitWith(sound, error), 1);
  ExpectOneErrorLine("MIDAS Error: " + std::string(sound::SoundErrorMessage(error)));
}

TEST_F(SoundErrorExitTest, ModulesThatDoNotLoad) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  const std::vector<char> song = ReadFile(fs::path(ORVESTA_SHARED_MODULES) / "inside_out.s3m");
  // Also covers a file that could not be opened, which ReadFile returns as empty, and keeps the
  // 40-byte cut and the write at offset 0x2C within bounds.
  ASSERT_GT(song.size(), 2000u);
  struct Case {
    std::string name;
    std::vector<char> bytes;
    bool create;
    std::string line;
  };
  // Offset 0x2C, decimal 44, is where the S3M signature begins. The 40-byte case ends before it;
  // this one keeps its full length and spoils only the first letter.
  std::vector<char> noSignature = song;
  noSignature[0x2C] = 'X';
  const Case cases[] = {
      {"missing", {}, false, "MIDAS Error: File does not exist"},
      {"not a module", std::vector<char>(song.begin(), song.begin() + 40), true,
       "MIDAS Error: Invalid module file"},
      {"no signature", noSignature, true, "MIDAS Error: Invalid module file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the line recorded by the previous case, or the count would be two. Assigning in place
    // keeps the object that text_ was built with.
    frontEnd_ = frontend::HeadlessFrontEnd{};
    const fs::path path = folder_ / "DATA.S3M";
    fs::remove(path);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the loader opens it.
    if (c.create) std::ofstream(path, std::ios::binary).write(c.bytes.data(), c.bytes.size());

    sound::SoundSystem sound([] { return std::make_unique<sound::device::ManualAudioDevice>(); });
    ASSERT_EQ(sound.SoundInit(), sound::SoundError::kOk);
    std::unique_ptr<sound::s3m::Module> module;
    const sound::SoundError error = sound.LoadModule(path, module);
    ASSERT_NE(error, sound::SoundError::kOk);
    EXPECT_EQ(ExitWith(sound, error), 1);
    EXPECT_EQ(sound.Device(), nullptr) << "the sound system is closed";
    ExpectOneErrorLine(c.line);
    // The exit left 25 rows; without going back to 50, the next case would pass its row check even
    // if the mode never changed.
    text_.SetTextMode50();
  }
}

TEST_F(SoundErrorExitTest, ATruncatedModuleNeverLoads) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  const std::vector<char> song = ReadFile(fs::path(ORVESTA_SHARED_MODULES) / "inside_out.s3m");
  const fs::path path = folder_ / "BRAIN.S3M";
  sound::SoundSystem sound([] { return std::make_unique<sound::device::ManualAudioDevice>(); });
  // Even the shortest cut, 96 bytes, reaches past the signature at offset 44, so these files get
  // further than the 40-byte one above.
  for (std::size_t length : {std::size_t{96}, std::size_t{700}, song.size() / 3}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(song.data(), length);
    std::unique_ptr<sound::s3m::Module> module;
    const sound::SoundError error = sound.LoadModule(path, module);
    EXPECT_NE(error, sound::SoundError::kOk) << length << " bytes";
    EXPECT_EQ(module, nullptr);
  }
}

}  // namespace
}  // namespace orvesta::driver
