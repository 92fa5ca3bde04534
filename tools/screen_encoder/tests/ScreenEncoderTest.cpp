/*
 * Tests the path from text layers to encoded bytes, painted screen and generated source. The first
 * two tests share one pair of layers: one paints the bytes and compares what is seen, the other
 * compares the bytes themselves. The remaining tests cover the messages for bad sources and the
 * text of the generated definition.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/CrunchedScreen.h"
#include "screen/VgaText.h"
#include "tools/screen_encoder/Encoder.h"
#include "tools/screen_encoder/ScreenSource.h"

namespace orvesta::tools {
namespace {

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Two rows: a frame-like row with glyphs outside ASCII, and a row of runs in changing colours.
const std::string kCharacters =
    "# a comment line before the art\n"
    "|\u25B2\u25BC\u00B7\u2219" +
    Repeat("-", 74) +
    "|\n"
    "|" +
    Repeat(" ", 40) + "abcd" + Repeat("x", 34) + "|\n";
// In the first row the 74 spaces inherit colour 8 from the dots. In the second, 40 spaces inherit
// 1 and 24 inherit 5, so both rows try inheritance across a long stretch.
const std::string kColours =
    "# colours\n"
    "1FF88" +
    Repeat(" ", 74) +
    "1\n"
    "1" +
    Repeat(" ", 40) + "3B33" + Repeat("5", 10) + Repeat(" ", 24) + "1\n";

TEST(ScreenEncoder, PaintsBackExactlyWhatTheLayersShow) {
  const ReadResult read = ReadScreenSource(kCharacters, kColours, 2);
  // Comparing with an empty list, not just testing for emptiness, prints the messages when the
  // layers are refused.
  ASSERT_EQ(read.errors, std::vector<std::string>{});
  const std::vector<std::uint8_t> bytes = EncodeCrunched(read.source);

  screen::VgaText vga;
  // A filler that the image does not contain exposes cells the painter skipped or wrote outside
  // the two rows.
  vga.textMemory.fill(0xEE);
  screen::PaintCrunchedScreen(vga, screen::CrunchedScreen{bytes});

  const std::string row1 = "|\x1E\x1F\xFA\xF9" + Repeat("-", 74) + "|";
  const std::string row2 = "|" + Repeat(" ", 40) + "abcd" + Repeat("x", 34) + "|";
  // The expected colours have the inherited ones written out: the spaces after 88 become 74 more
  // eights.
  const std::string rowColours1 = "1FF88" + Repeat("8", 74) + "1";
  const std::string rowColours2 = "1" + Repeat("1", 40) + "3B33" + Repeat("5", 34) + "1";
  for (int column = 0; column < 80; ++column) {
    // Counts from 1, like the columns in the reader's messages.
    SCOPED_TRACE(column + 1);
    const auto c = static_cast<std::size_t>(column);
    // The cast matters for FAh and F9h, which are negative where char is signed.
    EXPECT_EQ(vga.CharacterAt(column, 0), static_cast<std::uint8_t>(row1[c]));
    EXPECT_EQ(vga.CharacterAt(column, 1), static_cast<std::uint8_t>(row2[c]));
    // On a black background the attribute is the foreground digit alone, so it can be compared
    // with the hex digit directly.
    EXPECT_EQ(vga.AttributeAt(column, 0), std::stoi(rowColours1.substr(c, 1), nullptr, 16));
    EXPECT_EQ(vga.AttributeAt(column, 1), std::stoi(rowColours2.substr(c, 1), nullptr, 16));
  }
  EXPECT_EQ(vga.CharacterAt(0, 2), 0xEE) << "nothing is written below the image";
}

TEST(ScreenEncoder, UsesTheShortFormsOfTheFormat) {
  const ReadResult read = ReadScreenSource(kCharacters, kColours, 2);
  const std::vector<std::uint8_t> bytes = EncodeCrunched(read.source);
  // The opening '|' is blue, the starting colour, so no colour code comes before it. Count bytes
  // are one less than the length, which makes 73 stand for 74 dashes.
  const std::vector<std::uint8_t> firstRow{
      0x01, 0x10,                          // blue on black
      '|',  0x0F, 0x1A, 0x00, 0x1E,        // a control-range glyph only as a run of one
      0x1A, 0x00, 0x1F, 0x08, 0xFA, 0xF9,  // dots are literals
      0x1A, 73,   '-',                     // 74 dashes, still dark grey: no colour code
      0x01, '|',  0x18};
  // Stops the test before the iterators below could run past the end of a shorter result.
  ASSERT_GE(bytes.size(), firstRow.size());
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 19), firstRow);
  // Blue carries over from the end of the first row, so this row also starts without a colour
  // code. 'c' and 'd' share one code, and the 34 x's stay one run although only ten have a digit
  // of their own.
  const std::vector<std::uint8_t> secondRow{'|', 0x19, 39,   0x03, 'a', 0x0B, 'b', 0x03, 'c',
                                            'd', 0x05, 0x1A, 33,   'x', 0x01, '|', 0x18};
  // Comparing up to the end also proves that nothing follows the last next-line code.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 19, bytes.end()), secondRow);
}

TEST(ScreenEncoder, RejectsSourcesThatDoNotFitTheImage) {
  const std::string good = Repeat("-", 80) + "\n";
  const std::string goodColours = Repeat("1", 80) + "\n";
  struct Case {
    const char* what;
    std::string characters;
    std::string colours;
    std::string error;
  };
  const Case cases[] = {
      {"short row", Repeat("-", 79) + "\n", goodColours, "characters:1:1: 79 characters, not 80"},
      {"long row", Repeat("-", 81) + "\n", goodColours, "characters:1:1: 81 characters, not 80"},
      {"missing row", "", goodColours, "characters: 0 rows, the image has 1"},
      {"extra row", good + good, goodColours, "characters: 2 rows, the image has 1"},
      {"short colours", good, Repeat("1", 78) + "\n", "colours:1:1: 78 colours, not 80"},
      {"bad digit", good, "#\n" + Repeat("1", 9) + "G" + Repeat("1", 70),
       "colours:2:10: 'G' is not a colour digit"},
      {"tab", "\t" + Repeat("-", 79), goodColours,
       "characters:1:1: no code-page-437 character for U+0009"},
      {"no such glyph", Repeat("-", 5) + "\u20AC" + Repeat("-", 74), goodColours,
       "characters:1:6: no code-page-437 character for U+20AC"},
  };
  for (const Case& c : cases) {
    const ReadResult read = ReadScreenSource(c.characters, c.colours, 1);
    // Must be an assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_FALSE(read.errors.empty()) << c.what;
    EXPECT_EQ(read.errors.front(), c.error) << c.what;
  }
}

TEST(ScreenEncoder, DefinitionNamesTheImageAndHoldsEveryByte) {
  const std::string text = ImageDefinition("MenuScreen", "a and b", {0x01, 0x10, 0xFA});
  EXPECT_NE(text.find("const CrunchedScreen MenuScreen{kBytes};"), std::string::npos);
  // Fewer than 16 bytes fit on one line, and the last one keeps its comma.
  EXPECT_NE(text.find("kBytes[3] = {\n    0x01, 0x10, 0xFA,\n};"), std::string::npos) << text;
}

}  // namespace
}  // namespace orvesta::tools
