/*
 * Checks how module data and file names become the texts the player screen shows. ModuleWithNames
 * builds a module in memory from plain instrument names, ModuleSong turns it into a PlaybackSong,
 * and the tests compare its comment lines and sample names with expected texts padded by Line. The
 * two DOS name functions are tested on strings alone, first for one name and then for a list in
 * which names can clash. The last test sends a module file through the reader, so that loading and
 * conversion are also checked together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/ModuleSong.h"
#include "sound/s3m/S3mReader.h"
#include "testsupport/SharedModules.h"

namespace orvesta::driver {
namespace {

// Fills in names and the instrument count and leaves everything else at its default. The position
// in the list decides the instrument number: names[0] becomes instrument 1.
sound::s3m::Module ModuleWithNames(const std::vector<std::string>& names) {
  sound::s3m::Module module;
  for (const std::string& name : names) {
    sound::s3m::InstrumentInfo instrument;
    // The copy is bounded by both lengths: a short name leaves the rest of the field as it was,
    // and a name as long as the field leaves no room for a zero byte, which the 28-byte case below
    // needs.
    std::copy_n(name.begin(), std::min(name.size(), instrument.name.size()),
                instrument.name.begin());
    module.instruments.push_back(instrument);
  }
  module.instrumentCount = static_cast<std::uint16_t>(names.size());
  return module;
}

// Pads to the 38 columns expected of a comment line, so "one" gets 35 spaces after it. A text
// longer than 38 would be cut, because resize works both ways.
std::string Line(std::string_view text) {
  std::string line(text);
  line.resize(38, ' ');
  return line;
}

// At most eight characters stay before the dot and three after it. Spaces and inner dots go before
// the cut: "my.old.song" becomes MYOLDSONG and then MYOLDSON. Bytes outside ASCII are replaced one
// by one, so a two-byte letter gives two underscores.
TEST(DosFileName, ShowsTheNameAsADirectoryListingWould) {
  struct Case {
    std::string_view baseName;
    std::string_view shown;
  };
  const Case cases[] = {
      {"inside_out.s3m", "INSIDE_O.S3M"},
      {"song.s3m", "SONG.S3M"},
      {"KELVRANE.S3M", "KELVRANE.S3M"},
      {"a.module", "A.MOD"},
      {"my.old.song.s3m", "MYOLDSON.S3M"},  // only the last dot marks the extension
      {"Best Of.s3m", "BESTOF.S3M"},
      {"README", "README"},  // no dot: no extension and no dot in the field
      {"verylongname", "VERYLONG"},
      {"trailing.", "TRAILING"},
      {".s3m", ".S3M"},
      {"k\xC3\xB6nig.s3m", "K__NIG.S3M"},  // UTF-8 letters are no DOS characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosFileName(c.baseName), c.shown) << c.baseName;
  }
}

// A tail counts towards the eight characters: LOAD_S~1 keeps six letters of the name. Short names
// later in the list matter too: abcdefgh2 cannot become ABCDEF~1 because the third file already
// has that name, so it gets ~2.
TEST(DosFileNames, NamesThatShortenAlikeGetNumericTails) {
  struct Case {
    const char* what;
    std::vector<std::string> baseNames;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"no clash", {"a.s3m", "b.s3m"}, {"A.S3M", "B.S3M"}},
      {"the later ones get tails",
       {"load_s3m_invalid_sample_size.s3m", "load_s3m_invalid_sample_size2.s3m",
        "load_s3m_other.s3m"},
       {"LOAD_S3M.S3M", "LOAD_S~1.S3M", "LOAD_S~2.S3M"}},
      {"the same file again keeps its name",
       {"long_name_one.s3m", "long_name_two.s3m", "long_name_one.s3m"},
       {"LONG_NAM.S3M", "LONG_N~1.S3M", "LONG_NAM.S3M"}},
      {"a short name alike is a clash too", {"Song.s3m", "song.s3m"}, {"SONG.S3M", "SONG~1.S3M"}},
      {"a tail never takes another file's name",
       {"abcdefgh1.s3m", "abcdefgh2.s3m", "abcdef~1.s3m"},
       {"ABCDEFGH.S3M", "ABCDEF~2.S3M", "ABCDEF~1.S3M"}},
      {"no extension", {"readme_first", "readme_fine"}, {"README_F", "README~1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DosFileNames(c.baseNames), c.shown);
  }
  // Eleven files whose names shorten alike: the tenth tail needs a shorter name.
  std::vector<std::string> eleven;
  // Index 0 keeps the plain short name and indexes 1 to 9 take ~1 to ~9. Index 10 needs the three
  // characters of ~10, which leaves five letters: LONGF~10.
  for (int i = 0; i < 11; ++i) eleven.push_back("longfilename" + std::to_string(i) + ".s3m");
  const std::vector<std::string> shown = DosFileNames(eleven);
  EXPECT_EQ(shown[0], "LONGFILE.S3M");
  EXPECT_EQ(shown[9], "LONGFI~9.S3M");
  EXPECT_EQ(shown[10], "LONGF~10.S3M");
}

// Empty names are dropped from the end first, and the rest is then filled up to six lines. In the
// third case nine names shrink to three and grow back to six with blank lines; nine names that are
// all in use stay nine lines.
TEST(ModuleSong, CommentLinesFromInstrumentNames) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> lines;
  };
  const std::string blank(38, ' ');
  const std::string full27(27, 'x');
  const Case cases[] = {
      {"no instruments", {}, {blank, blank, blank, blank, blank, blank}},
      {"fewer than six instruments",
       {"one", "two"},
       {Line("one"), Line("two"), blank, blank, blank, blank}},
      {"trailing empty names dropped, inner ones kept",
       {"a", "", "b", "", "", "", "", "", ""},
       {Line("a"), blank, Line("b"), blank, blank, blank}},
      {"more than six lines",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
       {Line("1"), Line("2"), Line("3"), Line("4"), Line("5"), Line("6"), Line("7"), Line("8"),
        Line("9")}},
      {"a name of 28 bytes with no zero",
       {std::string(28, 'y')},
       {Line(std::string(28, 'y')), blank, blank, blank, blank, blank}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ModuleSong(ModuleWithNames(c.names), "x.s3m").commentLines, c.lines);
  }
}

// Instruments are numbered from 1 and names are cut to 14 characters, here just after the space
// that follows "longer". Numbers 0, -1 and 4 lie outside the three instruments and give an empty
// name instead of reading past the list.
TEST(ModuleSong, SampleNamesByInstrumentNumber) {
  const PlaybackSong song =
      ModuleSong(ModuleWithNames({"Bass", "", "A name longer than fourteen"}), "x.s3m");
  struct Case {
    int instrument;
    std::string_view name;
  };
  const Case cases[] = {
      {1, "Bass"}, {2, ""}, {3, "A name longer "}, {4, ""}, {0, ""}, {-1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(song.SampleName(c.instrument), c.name) << c.instrument;
  }
}

TEST(ModuleSong, NameStopsAtTheFirstZeroByte) {
  sound::s3m::Module module = ModuleWithNames({"abc"});
  // "abc" fills bytes 0 to 2 and bytes 3 and 4 stay zero. A conversion that merely trimmed zeros
  // from the end of the field would let the z through.
  module.instruments[0].name[5] = 'z';  // left over after the terminator
  const PlaybackSong song = ModuleSong(module, "x.s3m");
  EXPECT_EQ(song.SampleName(1), "abc");
  EXPECT_EQ(song.commentLines[0], Line("abc"));
}

TEST(ModuleSong, ARealModuleThroughOurReader) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  sound::s3m::Module module;
  const std::filesystem::path file = testsupport::SharedModules() / "inside_out.s3m";
  ASSERT_EQ(sound::s3m::LoadS3mFile(file, module), sound::SoundError::kOk);
  const PlaybackSong song = ModuleSong(module, file);
  EXPECT_EQ(song.file, file);
  EXPECT_EQ(song.fileName, "INSIDE_O.S3M");
  EXPECT_EQ(song.composer, "");
  ASSERT_EQ(song.commentLines.size(), 31u);  // its last instrument carries a name too
  EXPECT_EQ(song.commentLines[0], Line("     Purple Motion"));
  EXPECT_EQ(song.commentLines[1], Line("          of"));
  EXPECT_EQ(song.commentLines[2], Line("      Future Crew"));
  EXPECT_EQ(song.commentLines[3], Line("         1993"));
  EXPECT_EQ(song.commentLines[4], Line(""));
  EXPECT_EQ(song.commentLines[30], Line("Suomi / Finland"));
  // Leading spaces are part of the name and use up its 14 characters: five spaces and the nine of
  // "Purple Mo".
  EXPECT_EQ(song.SampleName(1), "     Purple Mo");
  EXPECT_EQ(song.SampleName(31), "Suomi / Finlan");
}

}  // namespace
}  // namespace orvesta::driver
