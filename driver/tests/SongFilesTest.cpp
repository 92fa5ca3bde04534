/*
 * Checks how a song file is found in a folder, when it passes by its size, and how an unreadable
 * folder is reported. The tests build real files, links, directories and a pipe in a scratch
 * folder, then hand the result of FindSongFile to SongFilePasses or look at it directly. Content
 * plays no part: the files are merely stretched to a length. Several names differ in case alone,
 * so the file system must be case-sensitive.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "driver/SongFiles.h"
#include "testsupport/ScratchFolder.h"

namespace orvesta::driver {
namespace {

namespace fs = std::filesystem;

class SongFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = scratch_.Path(); }

  // Opening the stream creates the file or empties an existing one, and resize_file then fills it
  // with zeros up to the size. A name can thus be reused with another size, as the size loop does.
  fs::path MakeFile(const std::string& name, std::uintmax_t size) {
    const fs::path path = folder_ / name;
    std::ofstream(path).close();
    fs::resize_file(path, size);
    return path;
  }

  testsupport::ScratchFolder scratch_{"songfiles"};
  fs::path folder_;
};

constexpr std::uint32_t kSize = 256561;

TEST_F(SongFilesTest, PassesOnlyAtTheExactSize) {
  struct Case {
    std::uintmax_t size;
    bool passes;
  };
  for (const Case& c :
       {Case{kSize, true}, Case{kSize - 1, false}, Case{kSize + 1, false}, Case{0, false}}) {
    MakeFile("DATA.S3M", c.size);
    EXPECT_EQ(SongFilePasses(FindSongFile(folder_, "DATA.S3M", kSize), kSize), c.passes)
        << "size " << c.size;
  }
}

TEST_F(SongFilesTest, MatchesNamesWithoutRegardToCase) {
  MakeFile("data.s3m", kSize);
  const auto found = FindSongFile(folder_, "DATA.S3M", kSize);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->filename(), "data.s3m");
  EXPECT_TRUE(SongFilePasses(found, kSize));
}

// With no exact spelling present, the candidate of the expected size wins over the one 5 bytes too
// long. Once DATA.S3M exists it is chosen even at 10 bytes, so spelling ranks above size.
TEST_F(SongFilesTest, PrefersTheExactSpellingThenTheRightSize) {
  MakeFile("Data.s3m", kSize + 5);
  MakeFile("data.S3M", kSize);
  EXPECT_EQ(FindSongFile(folder_, "DATA.S3M", kSize)->filename(), "data.S3M");
  MakeFile("DATA.S3M", 10);
  EXPECT_EQ(FindSongFile(folder_, "DATA.S3M", kSize)->filename(), "DATA.S3M");
}

TEST_F(SongFilesTest, CountsOnlyRegularFiles) {
  fs::create_directory(folder_ / "DATA.S3M");
  EXPECT_FALSE(FindSongFile(folder_, "DATA.S3M", kSize));

  // The directory must go first, since mkfifo fails on a name already taken.
  fs::remove(folder_ / "DATA.S3M");
  ASSERT_EQ(::mkfifo((folder_ / "DATA.S3M").c_str(), 0600), 0);
  EXPECT_FALSE(FindSongFile(folder_, "DATA.S3M", kSize));
}

TEST_F(SongFilesTest, FollowsASymbolicLinkToARegularFile) {
  const fs::path target = MakeFile("real-song", kSize);
  fs::create_symlink(target, folder_ / "DATA.S3M");
  EXPECT_TRUE(SongFilePasses(FindSongFile(folder_, "DATA.S3M", kSize), kSize));

  // The link exists but its target does not, so the lookup must judge what the link leads to.
  fs::create_symlink(folder_ / "nowhere", folder_ / "BRAIN.S3M");
  EXPECT_FALSE(FindSongFile(folder_, "BRAIN.S3M", kSize));
}

TEST_F(SongFilesTest, AMissingFolderFindsNothing) {
  EXPECT_FALSE(FindSongFile(folder_ / "absent", "DATA.S3M", kSize));
}

// The folder itself is checked before its songs: each way it can fail is named with the
// system's reason; a folder or a link to one passes.
TEST_F(SongFilesTest, AFolderThatCannotBeReadIsNamedWithTheReason) {
  MakeFile("plain", 1);
  fs::create_directory(folder_ / "songs");
  fs::create_directory_symlink(folder_ / "songs", folder_ / "link");
  fs::create_directory_symlink(folder_ / "gone", folder_ / "dangling");
  // The reasons are the system's texts for ENOENT and ENOTDIR. A dangling link counts as absent,
  // and a path through a plain file fails like the file itself.
  const struct {
    const char* folder;
    const char* reason;  // empty: readable
  } cases[] = {
      {"songs", ""},
      {"link", ""},
      {"absent", "No such file or directory"},
      {"dangling", "No such file or directory"},
      {"plain", "Not a directory"},
      {"plain/inside", "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path folder = folder_ / c.folder;
    const std::string problem = SongFolderProblem(folder);
    if (*c.reason == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_EQ(problem, "cannot read the song folder " + folder.string() + ": " + c.reason);
    }
  }
}

}  // namespace
}  // namespace orvesta::driver
