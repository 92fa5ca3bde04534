/*
 * Checks the small formatters that the panels build on: numbers padded with the letter O, panning
 * padded with dots, the single dot and the note-name table. The number and name tests compare
 * strings; the writer tests put text on a small screen of their own and read back characters and
 * attributes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/Formatting.h"
#include "display/PlayerScreenFields.h"
#include "frontend/Headless.h"
#include "screen/Clock.h"
#include "screen/TextLayer.h"
#include "screen/VgaText.h"

namespace orvesta::display {
namespace {

// Two and three digits are least widths, not limits: 7 becomes O7 or OO7, while 1000 keeps its
// four characters in both forms.
TEST(DigitFormatters, FillWithTheLetterOAndNeverShowTheDigitZero) {
  struct Case {
    std::uint16_t value;
    const char* twoDigits;
    const char* threeDigits;
  };
  const Case cases[] = {
      {0, "OO", "OOO"},       {7, "O7", "OO7"},          {10, "1O", "O1O"},
      {63, "63", "O63"},      {100, "1OO", "1OO"},       {105, "1O5", "1O5"},
      {1000, "1OOO", "1OOO"}, {65535, "65535", "65535"},  // a count of zero, less one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTwoDigits(c.value), c.twoDigits) << c.value;
    EXPECT_EQ(FormatThreeDigits(c.value), c.threeDigits) << c.value;
  }
}

class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::ResetToMode3Defaults(vga);
    text.SetTextMode50();
  }

  // Characters and foreground colours of `count` cells from (column, row), 1-based.
  std::string CharactersAt(int column, int row, int count) const {
    std::string cells;
    for (int i = 0; i < count; ++i) {
      // Cursor positions count from 1 and the screen's cells from 0, hence the minus one on both
      // axes.
      cells += static_cast<char>(vga.CharacterAt(column - 1 + i, row - 1));
    }
    return cells;
  }
  std::vector<int> ColoursAt(int column, int row, int count) const {
    std::vector<int> colours;
    // The attribute is taken whole, without a mask, so the expected colours also require a
    // background of 0.
    for (int i = 0; i < count; ++i) colours.push_back(vga.AttributeAt(column - 1 + i, row - 1));
    return colours;
  }

  screen::VgaText vga;
  frontend::HeadlessFrontEnd frontEnd;
  screen::ManualClock clock;
  // Declared last because it is built from the three members above, and members are initialised in
  // the order of declaration.
  screen::TextLayer text{vga, frontEnd, clock};
};

constexpr char kDot = '\xFA';

TEST_F(WriterTest, PanningFillsThreeCellsWithDotsOnTheLeft) {
  struct Case {
    std::int16_t value;
    std::string cells;
  };
  // With braces, std::string{kDot, kDot} is a list of two characters; with parentheses the first
  // would be taken as a count.
  const Case cases[] = {
      {-64, "-64"},
      {-10, "-1O"},
      {-5, std::string{kDot} + "-5"},
      {0, std::string{kDot, kDot} + "O"},
      {5, std::string{kDot, kDot} + "5"},
      {10, std::string{kDot} + "1O"},
      {64, std::string{kDot} + "64"},
      {128, "128"},    // surround
      {-100, "-1OO"},  // wider than the field: written whole
  };
  for (bool lit : {true, false}) {
    const int shown = lit ? 15 : 7;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.value << (lit ? " lit" : " unlit"));
      const ScreenField& panning = field::kPanning;
      text.SetCursor(panning.column, panning.row);
      WritePanning(text, c.value, lit);
      // Taken from the expected text and not from the field, so that -100 is read as four cells,
      // columns 77 to 80.
      const int width = static_cast<int>(c.cells.size());
      EXPECT_EQ(CharactersAt(panning.column, panning.row, width), c.cells);
      const std::vector<int> colours = ColoursAt(panning.column, panning.row, width);
      for (int i = 0; i < width; ++i) {
        EXPECT_EQ(colours[static_cast<std::size_t>(i)],
                  c.cells[static_cast<std::size_t>(i)] == kDot ? 8 : shown)
            << "cell " << i;
      }
      // The dots are dark grey, but the colour left behind must be that of the number, light grey
      // when unlit.
      EXPECT_EQ(text.TextAttribute() & 0x0F, shown);
    }
  }
}

TEST_F(WriterTest, DotIsDarkGreyAndLeavesTheTextColourWhite) {
  for (const std::uint8_t before :
       {std::uint8_t{0}, std::uint8_t{3}, std::uint8_t{7}, std::uint8_t{8}, std::uint8_t{15}}) {
    text.SetTextColour(before);
    text.SetCursor(10, 5);
    WriteDot(text);
    EXPECT_EQ(vga.CharacterAt(9, 4), 0xFA);
    EXPECT_EQ(vga.AttributeAt(9, 4), 0x08);
    EXPECT_EQ(text.TextAttribute(), 0x0F) << "colour before: " << int{before};
    text.WriteText("x");
    EXPECT_EQ(vga.CharacterAt(10, 4), 'x') << "the cursor moves on by one cell";
  }
}

// The high four bits are the octave and the low four the semitone: 0x36 is octave 3, semitone 6,
// "F#3". Semitones from 12 up, as in 0x0C, and octaves from 8 up, as in 0x80, have no name and
// give three blanks.
TEST(NoteNames, BuildNamesTheEightOctavesOfTwelveSemitones) {
  NoteNames names;
  EXPECT_EQ(NoteText(names, 0x45), "   ") << "the table starts empty";
  BuildNoteNames(names);
  struct Case {
    std::uint8_t note;
    const char* text;
  };
  const Case cases[] = {
      {0x00, "C-0"}, {0x01, "C#0"}, {0x0B, "B-0"}, {0x10, "C-1"}, {0x45, "F-4"},
      {0x7B, "B-7"}, {0x36, "F#3"}, {0x69, "A-6"}, {0x0C, "   "}, {0x1F, "   "},
      {0x7C, "   "}, {0x7F, "   "}, {0x80, "   "}, {0xFE, "   "}, {0xFF, "   "},
  };
  for (const Case& c : cases) EXPECT_EQ(NoteText(names, c.note), c.text) << int{c.note};

  int listed = 0;
  for (const std::string& entry : names.entries) listed += entry.empty() ? 0 : 1;
  // Eight octaves of twelve semitones; the other entries must stay empty.
  EXPECT_EQ(listed, 96);

  const NoteNames once = names;
  BuildNoteNames(names);
  EXPECT_EQ(names.entries, once.entries) << "building again changes nothing";
}

}  // namespace
}  // namespace orvesta::display
