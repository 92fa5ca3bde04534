// Files of other trackers' formats are refused by the reader with their format named, from
// their signatures; anything else is still just "not an S3M module". Each case is a file of
// zeros with its format's marks written in, read from disk as the disk reads a song.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "sound/s3m/S3mReader.h"

namespace orvesta::sound::s3m {
namespace {

struct Mark {
  std::size_t offset;
  std::string_view bytes;
};

struct FormatCase {
  const char* name;
  std::size_t size;
  std::vector<Mark> marks;
  std::string reason;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string kOnly = ": Orvesta plays Scream Tracker 3 modules only";

class OtherFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(OtherFormatTest, IsNamedWhenRefused) {
  const FormatCase& c = GetParam();
  std::vector<std::uint8_t> bytes(c.size, 0);
  for (const Mark& mark : c.marks) {
    for (std::size_t i = 0; i < mark.bytes.size(); ++i) {
      bytes[mark.offset + i] = static_cast<std::uint8_t>(mark.bytes[i]);
    }
  }
  const std::filesystem::path path =
      std::filesystem::path(ORVESTA_BINARY_DIR) / "tests" / (std::string("format-") + c.name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(c.size));
  Module module;
  std::string reason;
  EXPECT_EQ(LoadS3mFile(path, module, reason), SoundError::kInvalidModule);
  EXPECT_EQ(reason, c.reason);
  std::string inMemory;
  EXPECT_EQ(ReadS3m(bytes, module, inMemory), SoundError::kInvalidModule);
  EXPECT_EQ(inMemory, c.reason) << "the same from bytes in memory (the page's dropped files)";
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, OtherFormatTest,
    testing::Values(
        FormatCase{"xm", 400, {{0, "Extended Module: "}}, "a FastTracker 2 module (.xm)" + kOnly},
        FormatCase{"it", 400, {{0, "IMPM"}}, "an Impulse Tracker module (.it)" + kOnly},
        FormatCase{"mod", 2000, {{1080, "M.K."}}, "a ProTracker module (.mod)" + kOnly},
        FormatCase{"mod_8chn", 2000, {{1080, "8CHN"}}, "a ProTracker module (.mod)" + kOnly},
        FormatCase{"mod_32ch", 2000, {{1080, "32CH"}}, "a ProTracker module (.mod)" + kOnly},
        FormatCase{"stm",
                   400,
                   {{20, "!Scream!"}, {29, "\x02"}},
                   "a Scream Tracker 2 module (.stm)" + kOnly},
        FormatCase{"mtm", 400, {{0, "MTM\x10"}}, "a MultiTracker module (.mtm)" + kOnly},
        FormatCase{
            "669", 600, {{0, "if"}, {0x6E, "\x08\x04"}}, "a Composer 669 module (.669)" + kOnly},
        FormatCase{"ptm", 400, {{0x2C, "PTMF"}}, "a PolyTracker module (.ptm)" + kOnly},
        // Files that only look a little like one: a tag where no module keeps it, a tag
        // the file is too short to reach, a text starting with 669's two letters, the
        // sample bank of Scream Tracker 2 (file type 1).
        FormatCase{"tag_elsewhere", 2000, {{0, "M.K."}}, "not an S3M module"},
        FormatCase{"mod_cut_short", 1082, {{1078, "M.K."}}, "not an S3M module"},
        FormatCase{
            "text_with_if", 600, {{0, "if this is a list"}, {0x6F, "\xC8"}}, "not an S3M module"},
        FormatCase{"stm_sample_bank", 400, {{20, "!Scream!"}, {29, "\x01"}}, "not an S3M module"},
        FormatCase{"empty", 0, {}, "not an S3M module"}),
    [](const testing::TestParamInfo<FormatCase>& tested) {
      return std::string(tested.param.name);
    });

}  // namespace
}  // namespace orvesta::sound::s3m
