/*
 * Checks which of the files named to the program become songs to play and what is said about the
 * others. The fixture builds one small valid module and writes it, whole or altered, to a scratch
 * folder. CheckPlayList takes a list of names and returns the playable songs, with its complaints
 * going to a stream; CheckPlayFile judges one file and returns its complaint as text. The damage
 * cases change bytes at offsets worked out from the module's own header, so they follow the layout
 * the writer chose.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/PlayList.h"
#include "sound/s3m/S3mWriter.h"
#include "testsupport/ScratchFolder.h"

namespace orvesta::driver {
namespace {

namespace fs = std::filesystem;

class PlayListTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = scratch_.Path(); }

  // Returns the path as a string, the form in which CheckPlayList takes its names, so a call can
  // stand directly inside a list of names.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = folder_ / name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before a test opens the file. Binary mode keeps them from being altered as text.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // One channel, one instrument, one pattern and an order list naming that pattern: the least the
  // tests need for a file that plays. The damage cases rely on sample 1 and pattern 0 being there.
  static std::vector<std::uint8_t> SmallModule() {
    sound::s3m::S3mWriter writer;
    writer.SetSongName("Small");
    writer.EnableChannels(1);
    sound::s3m::S3mInstrument instrument;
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
  // 64 bytes end inside the 0x60-byte fixed header, so the file is expected to be called no S3M
  // module at all, not a damaged one.
  cut.resize(0x40);
  // Our reader takes an order list naming only a pattern the file lacks; there is nothing to
  // play, and the file must not get as far as its turn.
  std::vector<std::uint8_t> nothingToPlay = SmallModule();
  // The order list starts at 0x60, right after the fixed header. Its first entry now asks for
  // pattern 3, while the module holds pattern 0 alone.
  nothingToPlay[0x60] = 3;
  // The expected messages below pick names by index, so an entry added in the middle shifts them.
  const std::vector<std::string> names = {
      good,
      (folder_ / "missing.s3m").string(),
      folder_.string(),
      Write("text.s3m", {'h', 'i'}),
      Write("cut.s3m", cut),
      "/dev/null",
      Write("nothing-to-play.s3m", nothingToPlay),
      good,  // the same file twice plays twice
      // A name that would retitle the terminal and clear it, were it written as it is.
      (folder_ / "\x1b]0;owned\x07\x1b[2J.s3m").string(),
  };
  std::ostringstream problems;
  const PlayList list = CheckPlayList(names, problems);

  // Complaints come in list order, one line per skipped file. Control bytes in a name are shown as
  // three octal digits: 0x1b as \033 and 0x07 as \007.
  EXPECT_EQ(problems.str(),
            names[1] + ": no such file\n" + names[2] + ": is a directory\n" + names[3] +
                ": not an S3M module\n" + names[4] + ": not an S3M module\n" +
                "/dev/null: not a regular file\n" + names[6] +
                ": damaged S3M module: its order list names no pattern the file holds\n" +
                folder_.string() + "/\\033]0;owned\\007\\033[2J.s3m: no such file\n");
  EXPECT_TRUE(list.anySkipped);
  ASSERT_EQ(list.songs.size(), 2u);
  for (const PlaybackSong& song : list.songs) {
    EXPECT_EQ(song.file, good);
    // Listing one file twice is no name clash, so the second song gets no numeric tail.
    EXPECT_EQ(song.fileName, "GOOD.S3M");
    EXPECT_EQ(song.SampleName(1), "hello");
  }
}

// A damaged S3M module is named for what is wrong with it, each fault the reader finds in
// words of its own. Each case changes one thing in a good file.
struct DamageCase {
  // Becomes the last part of the test's name, where GoogleTest accepts letters, digits and
  // underscores and wants no duplicates.
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  void (*damage)(std::vector<std::uint8_t>& bytes);
  const char* reason;
};

// S3M stores words low byte first: the bytes 0x34 0x12 read as 0x1234. Neither this nor Put16
// checks the range, so at + 1 must lie inside the vector.
std::uint16_t Get16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Where the parapointer tables and the first sample's header and pattern lie.
std::size_t InstrumentPointers(const std::vector<std::uint8_t>& bytes) {
  // The word at 0x20 counts the orders, one byte apiece, and the instrument table follows them:
  // with two orders it would start at 0x62.
  return 0x60 + Get16(bytes, 0x20);
}
std::size_t PatternPointers(const std::vector<std::uint8_t>& bytes) {
  // The word at 0x22 counts the instruments, whose table entries take two bytes each. Changing
  // that count moves the result, so look the offset up before altering it.
  return InstrumentPointers(bytes) + 2 * Get16(bytes, 0x22);
}
std::size_t FirstSample(const std::vector<std::uint8_t>& bytes) {
  // A parapointer counts units of 16 bytes: an entry of 0x0010 means offset 0x100.
  return Get16(bytes, InstrumentPointers(bytes)) * 16u;
}

// A parapointer of 0xFFFF means offset 1,048,560, far beyond so small a file. Cutting to 0x61
// bytes leaves the fixed header and a single order byte. The pattern length case writes to the
// first word of the packed pattern, where 0xFFF0 is the 65520 of its message.
const DamageCase kDamageCases[] = {
    {"TooManySamples", [](auto& b) { Put16(b, 0x22, 200); },
     "the header counts 200 samples, more than 99"},
    {"PointersCutOff", [](auto& b) { b.resize(0x61); },
     "the order list and parapointers run past the end of the file"},
    {"OnlyEndMarkers", [](auto& b) { b[0x60] = 255; }, "the order list has no pattern to play"},
    {"SampleHeaderOutside", [](auto& b) { Put16(b, InstrumentPointers(b), 0xFFFF); },
     "the sample 1 header runs past the end of the file"},
    {"UnknownSampleType", [](auto& b) { b[FirstSample(b)] = 9; },
     "sample 1 is of no known type (9)"},
    {"NoScrsMark", [](auto& b) { b[FirstSample(b) + 0x4C] = 'X'; },
     "the sample 1 header lacks its SCRS mark"},
    {"SampleDataOutside", [](auto& b) { b[FirstSample(b) + 0x0D] = 0x7F; },
     "the sample 1 data runs past the end of the file"},
    {"PatternOutside", [](auto& b) { Put16(b, PatternPointers(b), 0xFFFF); },
     "pattern 0 starts past the end of the file"},
    {"PatternLengthOutside", [](auto& b) { Put16(b, Get16(b, PatternPointers(b)) * 16u, 0xFFF0); },
     "the packed length of pattern 0 (65520 bytes) runs past the end of the file"},
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

// Joins the file helpers of PlayListTest with GetParam, so a damage case can build and write its
// module like the plain tests.
class PlayListDamage : public PlayListTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PlayListDamage, IsNamedForWhatIsWrong) {
  std::vector<std::uint8_t> bytes = SmallModule();
  GetParam().damage(bytes);
  PlaybackSong song;
  // The returned text has no file name in it; the lines CheckPlayList writes put the name and a
  // colon in front.
  EXPECT_EQ(CheckPlayFile(Write("damaged.s3m", bytes), song),
            std::string("damaged S3M module: ") + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Faults, PlayListDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& param) { return std::string(param.param.name); });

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

// One file checked alone cannot know of a clash. The tail has to come from a step that sees the
// whole list, and this test shows that CheckPlayList includes it.
TEST_F(PlayListTest, FilesWhoseNamesShortenAlikeShowApart) {
  const std::vector<std::string> names = {Write("long_name_one.s3m", SmallModule()),
                                          Write("long_name_two.s3m", SmallModule())};
  std::ostringstream problems;
  const PlayList list = CheckPlayList(names, problems);
  ASSERT_EQ(list.songs.size(), 2u);
  EXPECT_EQ(list.songs[0].fileName, "LONG_NAM.S3M");
  EXPECT_EQ(list.songs[1].fileName, "LONG_N~1.S3M");
}

}  // namespace
}  // namespace orvesta::driver
