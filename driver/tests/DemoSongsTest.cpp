// The demo-song folder: where it is, and writing only what is missing there.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <string>

#include "catalogue/SongCatalogue.h"
#include "driver/DemoSongs.h"
#include "driver/PartFileCleanup.h"
#include "testsupport/ScratchFolder.h"

namespace orvesta::driver {
namespace {

namespace fs = std::filesystem;

struct FolderCase {
  const char* name;
  std::map<std::string, std::string> environment;
  const char* folder;  // empty: no folder
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << c.name;
}

class DemoSongFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DemoSongFolderTest, FollowsTheCacheRules) {
  const FolderCase& c = GetParam();
  std::string error;
  const auto folder = DemoSongFolder(
      [&c](const char* name) -> const char* {
        const auto it = c.environment.find(name);
        return it == c.environment.end() ? nullptr : it->second.c_str();
      },
      error);
  if (*c.folder == '\0') {
    EXPECT_FALSE(folder);
    EXPECT_NE(error, "");
  } else {
    ASSERT_TRUE(folder) << error;
    EXPECT_EQ(*folder, c.folder);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemoSongFolderTest,
    ::testing::Values(FolderCase{"cache_home",
                                 {{"XDG_CACHE_HOME", "/c"}, {"HOME", "/h"}},
                                 "/c/orvesta/demo-songs"},
                      FolderCase{"home", {{"HOME", "/h"}}, "/h/.cache/orvesta/demo-songs"},
                      FolderCase{"relative_cache_home_ignored",
                                 {{"XDG_CACHE_HOME", "cache"}, {"HOME", "/h"}},
                                 "/h/.cache/orvesta/demo-songs"},
                      FolderCase{"empty_cache_home_ignored",
                                 {{"XDG_CACHE_HOME", ""}, {"HOME", "/h"}},
                                 "/h/.cache/orvesta/demo-songs"},
                      FolderCase{"relative_home", {{"HOME", "h"}}, ""},
                      FolderCase{"nothing", {}, ""}),
    [](const auto& param) { return std::string(param.param.name); });

class PrepareDemoSongsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = scratch_.Path();
    folder_ = top_ / "cache" / "demo-songs";
  }

  // Stands in for the composer, which takes a second: each song is its size in one repeated
  // byte, so a test sees which files it wrote.
  DemoSongComposer FakeComposer() {
    return [this](std::string&) {
      ++composeCalls_;
      std::vector<DemoSongFile> files;
      for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
        files.push_back({std::string(song.fileName),
                         std::vector<std::uint8_t>(song.expectedSize, kComposedByte)});
      }
      return files;
    };
  }

  static void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  static constexpr std::uint8_t kComposedByte = 0x5A;
  testsupport::ScratchFolder scratch_{"demo"};
  fs::path top_;
  fs::path folder_;
  int composeCalls_ = 0;
};

TEST_F(PrepareDemoSongsTest, WritesEverySongIntoANewFolderAndNothingElse) {
  const DemoSongsResult result = PrepareDemoSongs(folder_, FakeComposer());
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_EQ(result.written, 6);
  EXPECT_TRUE(result.notes.empty());
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    ++entries;
    EXPECT_EQ(ReadText(entry.path()).find_first_not_of(static_cast<char>(kComposedByte)),
              std::string::npos)
        << entry.path();
  }
  EXPECT_EQ(entries, 6);  // no temporary file left behind
  // Folders made in the user's cache are the user's alone.
  for (const fs::path& made : {top_ / "cache", folder_}) {
    EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
  }
  for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
    EXPECT_EQ(fs::file_size(folder_ / std::string(song.fileName)), song.expectedSize);
  }
}

TEST_F(PrepareDemoSongsTest, AFullFolderIsNotComposedAgain) {
  ASSERT_TRUE(PrepareDemoSongs(folder_, FakeComposer()).Ok());
  const DemoSongsResult again = PrepareDemoSongs(folder_, FakeComposer());
  EXPECT_TRUE(again.Ok());
  EXPECT_EQ(again.written, 0);
  EXPECT_EQ(composeCalls_, 1);
}

TEST_F(PrepareDemoSongsTest, LeavesFilesThatAreNotItsOwnAndWritesOnlyTheMissingOnes) {
  fs::create_directories(folder_);
  // A song of the listener's in another spelling, the right size: it is the song, untouched.
  const catalogue::SongEntry& kelvrane = catalogue::SongCatalogue[0];
  WriteText(folder_ / "kelvrane.s3m", std::string(kelvrane.expectedSize, 'k'));
  // A short file under a song's name: left as it is, and named so the listener knows.
  WriteText(folder_ / "DATA.S3M", "not a song");
  // Something that is not a file under a song's exact name.
  fs::create_directory(folder_ / "ABOVE.S3M");

  const DemoSongsResult result = PrepareDemoSongs(folder_, FakeComposer());
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_EQ(result.written, 3);  // ANCIENT, NO_GOOD, BRAIN
  EXPECT_EQ(ReadText(folder_ / "kelvrane.s3m"), std::string(kelvrane.expectedSize, 'k'));
  EXPECT_FALSE(fs::exists(folder_ / "KELVRANE.S3M"));
  EXPECT_EQ(ReadText(folder_ / "DATA.S3M"), "not a song");
  EXPECT_TRUE(fs::is_directory(folder_ / "ABOVE.S3M"));
  ASSERT_EQ(result.notes.size(), 2u);
  EXPECT_NE(result.notes[0].find("DATA.S3M"), std::string::npos) << result.notes[0];
  EXPECT_NE(result.notes[1].find("ABOVE.S3M"), std::string::npos) << result.notes[1];
}

TEST_F(PrepareDemoSongsTest, AFolderThatCannotBeMadeIsAnError) {
  // A regular file where a folder should be: refused even for root, who may write anywhere.
  WriteText(top_ / "cache", "");
  const DemoSongsResult result = PrepareDemoSongs(folder_, FakeComposer());
  EXPECT_FALSE(result.Ok());
  EXPECT_NE(result.error.find(folder_.string()), std::string::npos) << result.error;
  EXPECT_EQ(composeCalls_, 0);
}

TEST_F(PrepareDemoSongsTest, AComposerFailureIsAnError) {
  const DemoSongsResult result = PrepareDemoSongs(folder_, [](std::string& error) {
    error = "no room for the samples";
    return std::vector<DemoSongFile>{};
  });
  EXPECT_NE(result.error.find("no room for the samples"), std::string::npos) << result.error;
}

// A process number no process has: a child that has ended and been waited for.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(PrepareDemoSongsTest, PartsOfRunsThatEndedAreClearedAndOthersLeft) {
  fs::create_directories(folder_);
  const std::string ended = std::to_string(EndedProcess());
  const fs::path stale = folder_ / (".KELVRANE.S3M.part-" + ended);
  const fs::path running = folder_ / (".DATA.S3M.part-" + std::to_string(getppid()));
  const fs::path notOurs = folder_ / (".notes.txt.part-" + ended);
  for (const fs::path& part : {stale, running, notOurs}) WriteText(part, "half a song");
  ASSERT_TRUE(PrepareDemoSongs(folder_, FakeComposer()).Ok());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(running)) << "another run may be writing it now";
  EXPECT_TRUE(fs::exists(notOurs));
}

// Each ending signal while a part is being written: the part goes, and the signal ends the
// process as it would have.
TEST_F(PrepareDemoSongsTest, AnEndingSignalRemovesThePartBeingWritten) {
  fs::create_directories(folder_);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const fs::path part = folder_ / (".ABOVE.S3M.part-" + std::to_string(signal));
    const pid_t child = fork();
    if (child == 0) {
      std::ofstream(part) << "half a song";
      const PartFileCleanup cleanup(part);
      raise(signal);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_FALSE(fs::exists(part));
  }
}

}  // namespace
}  // namespace orvesta::driver
