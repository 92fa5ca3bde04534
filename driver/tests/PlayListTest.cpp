#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/PlayList.h"
#include "sound/S3mWriter.h"
#include "testsupport/ScratchFolder.h"

namespace orvesta::driver {
namespace {

namespace fs = std::filesystem;

class PlayListTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = scratch_.Path(); }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  static std::vector<std::uint8_t> SmallModule() {
    sound::S3mWriter writer;
    writer.SetSongName("Small");
    writer.EnableChannels(1);
    sound::S3mInstrument instrument;
    instrument.name = "hello";
    instrument.data = {0, 10, 20};
    writer.AddInstrument(instrument);
    writer.AddPattern();
    writer.SetOrders({0});
    return writer.Build().bytes;
  }

  testsupport::ScratchFolder scratch_{"playlist"};
  fs::path folder_;
};

TEST_F(PlayListTest, BadFilesAreNamedAndLeftOut) {
  const std::string good = Write("good.s3m", SmallModule());
  std::vector<std::uint8_t> cut = SmallModule();
  cut.resize(0x40);
  // Our reader takes an instrument slot stored as a zero parapointer (an empty slot); the player
  // library reads the header there instead, and the file must not get as far as its turn.
  std::vector<std::uint8_t> emptySlot = SmallModule();
  const std::size_t instrumentPointers = 0x60 + (emptySlot[0x20] | emptySlot[0x21] << 8);
  emptySlot[instrumentPointers] = 0;
  emptySlot[instrumentPointers + 1] = 0;
  const std::vector<std::string> names = {
      good,
      (folder_ / "missing.s3m").string(),
      folder_.string(),
      Write("text.s3m", {'h', 'i'}),
      Write("cut.s3m", cut),
      "/dev/null",
      Write("empty-slot.s3m", emptySlot),
      good,  // the same file twice plays twice
      // A name that would retitle the terminal and clear it, were it written as it is.
      (folder_ / "\x1b]0;owned\x07\x1b[2J.s3m").string(),
  };
  std::ostringstream problems;
  const PlayList list = CheckPlayList(names, problems);

  EXPECT_EQ(problems.str(), names[1] + ": no such file\n" + names[2] + ": is a directory\n" +
                                names[3] + ": not an S3M module\n" + names[4] +
                                ": not an S3M module\n" + "/dev/null: not a regular file\n" +
                                names[6] + ": not an S3M module\n" + folder_.string() +
                                "/\\033]0;owned\\007\\033[2J.s3m: no such file\n");
  EXPECT_TRUE(list.anySkipped);
  ASSERT_EQ(list.songs.size(), 2u);
  for (const PlaybackSong& song : list.songs) {
    EXPECT_EQ(song.file, good);
    EXPECT_EQ(song.fileName, "GOOD.S3M");
    EXPECT_EQ(song.SampleName(1), "hello");
  }
}

TEST_F(PlayListTest, AllGoodSkipsNothing) {
  const std::vector<std::string> names = {Write("a.s3m", SmallModule()),
                                          Write("b.s3m", SmallModule())};
  std::ostringstream problems;
  const PlayList list = CheckPlayList(names, problems);
  EXPECT_EQ(problems.str(), "");
  EXPECT_FALSE(list.anySkipped);
  ASSERT_EQ(list.songs.size(), 2u);
  EXPECT_EQ(list.songs[1].fileName, "B.S3M");
}

}  // namespace
}  // namespace orvesta::driver
