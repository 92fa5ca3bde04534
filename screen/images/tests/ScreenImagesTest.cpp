/*
 * Paints the menu and player images into an emulated text screen and checks their characters and
 * colours cell by cell. The shared fixture first fills text memory with a marker value, so cells
 * an image leaves alone can be told from cells it wrote. Each screen has a derived fixture that
 * paints its image before every test. The tests then compare literal spans of text and colour
 * digits, or scan rectangles where only the colours and the presence of drawing are fixed.
 * Positions in the tests are 1-based, while VgaText counts from 0.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "catalogue/SongCatalogue.h"
#include "screen/CrunchedScreen.h"
#include "screen/VgaText.h"
#include "testsupport/ScreenCells.h"

namespace orvesta::screen {
namespace {

// The marker goes into character and attribute bytes alike. Its upper four bits are not zero, so
// an untouched cell also fails the check for a black background.
constexpr std::uint8_t kUnwritten = 0xEE;  // a cell value no image writes: blink, yellow on brown

// Text expected at a 1-based position. `colours` holds one hexadecimal digit per character,
// or a single digit for all of them; a space in it leaves that cell's colour unchecked.
struct Span {
  int column;
  int row;
  std::string text;
  std::string colours;
};

// 0xFA is the small middle dot of code page 437. The count must not be negative, as the cast would
// turn it into a huge length.
std::string Dots(int count) {
  return std::string(static_cast<std::size_t>(count), '\xFA');
}
std::string Repeat(char c, int count) {
  return std::string(static_cast<std::size_t>(count), c);
}

// "(" and ")" light blue around placeholder dots and dark-grey separators.
Span Field(int column, int row, const std::string& inside) {
  // One digit is added for each character, so the colours stay as long as the text: seven
  // characters inside the brackets, such as three dots, a slash and three dots, give "988888889".
  std::string colours = "9";
  for (char c : inside) colours += c == ' ' ? ' ' : '8';
  return {column, row, "(" + inside + ")", colours + "9"};
}

class PaintedImage : public ::testing::Test {
 protected:
  // The fill has to come before the painting, otherwise the blank cells of a new VgaText would
  // pass for cells the image wrote.
  void Paint(CrunchedScreen image) {
    vga.textMemory.fill(kUnwritten);
    PaintCrunchedScreen(vga, image);
  }
  // Takes 1 off both coordinates because the VgaText accessors are 0-based.
  std::uint8_t Char(int column, int row) const { return vga.CharacterAt(column - 1, row - 1); }
  int Colour(int column, int row) const { return testsupport::ColourAt(vga, column, row); }
  std::string Text(int column, int row, int count) const {
    return testsupport::TextAt(vga, column, row, count);
  }

  void ExpectSpan(const Span& span) const {
    SCOPED_TRACE(testing::Message() << "at (" << span.column << ", " << span.row << ")");
    const int length = static_cast<int>(span.text.size());
    // The text is compared as a whole, and a mismatch does not stop the test, so the colours below
    // are still checked.
    EXPECT_EQ(Text(span.column, span.row, length), span.text);
    for (int i = 0; i < length; ++i) {
      // A single digit serves the whole span. Otherwise the digit at the same index is used, so
      // `colours` must then be as long as `text`.
      const char digit =
          span.colours.size() == 1 ? span.colours[0] : span.colours[static_cast<std::size_t>(i)];
      // A blank cell is skipped on its own account only in single-digit mode. With one digit per
      // character its colour is compared too, unless the digit is itself a space.
      if (digit == ' ' ||
          (span.colours.size() == 1 && span.text[static_cast<std::size_t>(i)] == ' '))
        continue;
      // The digit is read as hexadecimal, so 'B' stands for colour 11 and 'F' for 15.
      EXPECT_EQ(Colour(span.column + i, span.row), std::stoi(std::string(1, digit), nullptr, 16))
          << "column " << span.column + i << " '" << span.text[static_cast<std::size_t>(i)] << "'";
    }
  }
  void ExpectSpans(const std::vector<Span>& spans) const {
    for (const Span& span : spans) ExpectSpan(span);
  }

  // Every cell of the image's rows written, on black, without blink; nothing written below.
  void ExpectWholePageWritten(int rows) const {
    int unwritten = 0;
    int coloured = 0;
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const std::uint8_t attribute = vga.AttributeAt(column - 1, row - 1);
        // Whether a cell was written is judged by its attribute alone.
        unwritten += attribute == kUnwritten ? 1 : 0;
        // Bits 4 to 6 of an attribute are the background and bit 7 is blink, so a mask of 0xF0
        // catches both.
        coloured += (attribute & 0xF0) != 0 ? 1 : 0;
      }
    }
    EXPECT_EQ(unwritten, 0);
    EXPECT_EQ(coloured, 0) << "cells with a background colour or blink";
    // AttributeAt is 0-based, so index `rows` is the row after the last one: for 25 rows this
    // looks at column 1 of screen row 26.
    EXPECT_EQ(vga.AttributeAt(0, rows), kUnwritten) << "the row below the image is untouched";
  }

  // Initials (letters that follow a non-letter) in one colour, other characters in another.
  void ExpectInitials(int column, int row, int count, int initial, int rest) const {
    for (int c = column; c < column + count; ++c) {
      // Kept unsigned because std::isalpha accepts only values of an unsigned char; code page 437
      // bytes above 127 could be negative as plain char.
      const std::uint8_t ch = Char(c, row);
      if (ch == ' ') continue;
      // The first cell of the range counts as following a non-letter, so the cell to its left,
      // often part of the frame, is not looked at. In "Up/Down" the U and the D are initials, and
      // the slash takes the other colour.
      const bool isInitial = std::isalpha(ch) && (c == column || !std::isalpha(Char(c - 1, row)));
      EXPECT_EQ(Colour(c, row), isInitial ? initial : rest)
          << "'" << static_cast<char>(ch) << "' at (" << c << ", " << row << ")";
    }
  }

  // Non-blank cells of a rectangle all in one of two colours; returns how many there are.
  int CountArt(int left, int right, int top, int bottom, int colourA, int colourB) const {
    // The rectangle's bounds are inclusive. A cell in a wrong colour fails the test but is still
    // counted, so the count tells only whether something is drawn there.
    int cells = 0;
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        if (Char(column, row) == ' ') continue;
        ++cells;
        const int colour = Colour(column, row);
        EXPECT_TRUE(colour == colourA || colour == colourB)
            << "colour " << colour << " at (" << column << ", " << row << ")";
      }
    }
    return cells;
  }

  // GoogleTest builds a new fixture object for each test, so nothing painted in one test reaches
  // the next.
  VgaText vga;
};

// --- the menu ------------------------------------------------------------------------------

class MenuScreenTest : public PaintedImage {
 protected:
  void SetUp() override { Paint(MenuScreen); }
};

TEST_F(MenuScreenTest, WritesAllCellsOfTwentyFiveRowsOnBlack) {
  ExpectWholePageWritten(25);
}

TEST_F(MenuScreenTest, FrameAndRules) {
  // 1 + 78 + 1 characters fill all 80 columns. The rules of rows 21 and 25 do the same with 1 + 60
  // + 1 + 17 + 1, which puts their inner joint at column 62.
  const std::string rule = "+" + Repeat('-', 78) + "+";
  std::vector<Span> spans = {
      {1, 1, "." + Repeat('-', 78) + ".", "1"},
      {1, 3, rule, "1"},
      {1, 21, "+" + Repeat('-', 60) + "+" + Repeat('-', 17) + "+", "1"},
      {1, 25, "`" + Repeat('-', 60) + "+" + Repeat('-', 17) + "'", "1"},
  };
  for (int row : {6, 9, 12, 15, 18}) spans.push_back({1, row, rule, "1"});
  for (int row = 2; row <= 24; ++row) {
    // Rows 3, 6, 9 and so on to 21 hold rules across the full width, so they have no side bars to
    // expect.
    if (row == 3 || row == 21 || (row >= 6 && row <= 18 && row % 3 == 0)) continue;
    spans.push_back({1, row, "|", "1"});
    spans.push_back({80, row, "|", "1"});
  }
  // The divider between the credits and the key help stands under the joint at column 62.
  for (int row : {22, 23, 24}) spans.push_back({62, row, "|", "1"});
  ExpectSpans(spans);
}

TEST_F(MenuScreenTest, TitleIsCentredBetweenItsOrnaments) {
  ExpectSpans({
      {2, 2, Repeat(' ', 18), " "},
      {20, 2, "\xFA\xF9", "8"},
      {23, 2, "-=", "7"},
      {57, 2, "=-", "7"},
      {60, 2, "\xF9\xFA", "8"},
      {62, 2, Repeat(' ', 18), " "},
  });
  // The title takes the 32 cells from column 25 to 56, between the two ornaments.
  const std::string title = Text(25, 2, 32);
  const std::size_t release = title.find("- ORVESTA ");
  // This must stop the test: without a match there is no offset from which to work out the dash's
  // column.
  ASSERT_NE(release, std::string::npos) << title;
  // The offset counts from 0 at column 25, so a match at offset 10 puts the dash in column 35.
  const int dash = 25 + static_cast<int>(release);
  EXPECT_EQ(Colour(dash, 2), 7);
  for (int column = 26; column <= 55; ++column) {
    if (column == dash || Char(column, 2) == ' ') continue;
    // Apart from that dash, anything not blank must be a capital letter; a digit or further
    // punctuation would fail here.
    EXPECT_TRUE(std::isupper(Char(column, 2))) << column;
    EXPECT_EQ(Colour(column, 2), 15) << column;
  }
}

TEST_F(MenuScreenTest, SongLinesAreTheCataloguesMenuLinesInTheirPreprintedColours) {
  struct Colours {
    int first;
    int last;
    int colour;
  };
  // Inclusive column ranges that do not overlap, so at most one matches a column. The columns
  // between them, such as 29 and 31, are expected to be blank.
  const Colours byColumn[] = {
      {2, 2, 8},    {3, 11, 7},   {12, 16, 8},  {17, 28, 15}, {30, 30, 8},  {32, 51, 15},
      {53, 53, 8},  {55, 55, 15}, {56, 56, 7},  {57, 58, 15}, {61, 62, 15}, {63, 65, 7},
      {68, 70, 15}, {71, 72, 7},  {75, 76, 15}, {77, 79, 7},
  };
  for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
    const int row = static_cast<int>(song.menuRow);
    SCOPED_TRACE(song.fileName);
    // The line is compared over columns 2 to 79, everything between the side bars, so its padding
    // blanks count as well.
    EXPECT_EQ(Text(2, row, 78), song.menuLine);
    for (int column = 2; column <= 79; ++column) {
      if (Char(column, row) == ' ') continue;
      // No text colour is -1, so a character in a column outside the ranges fails the comparison
      // below.
      int expected = -1;
      for (const Colours& span : byColumn) {
        if (column >= span.first && column <= span.last) expected = span.colour;
      }
      EXPECT_EQ(Colour(column, row), expected) << "column " << column;
    }
  }
}

TEST_F(MenuScreenTest, StyleLinesAndCreditsShowTheirInitialsLit) {
  // Style lines stand in rows 5, 8, 11, 14, 17 and 20; the 77 cells from column 3 reach column 79.
  for (int row = 5; row <= 20; row += 3) {
    EXPECT_EQ(Char(2, row), ' ');
    EXPECT_NE(Char(3, row), ' ') << "a style line starts at column 3, row " << row;
    ExpectInitials(3, row, 77, 11, 3);
  }
  for (int row = 22; row <= 24; ++row) {
    const std::string line = Text(2, row, 60);
    const std::size_t left = line.find_first_not_of(' ');
    // 59 is the last index of the 60-character line, so this is the number of blanks after the
    // text, as `left` is the number before it.
    const std::size_t right = 59 - line.find_last_not_of(' ');
    ASSERT_NE(left, std::string::npos) << "credit line in row " << row;
    // The smaller count is taken from the larger because unsigned subtraction would wrap below
    // zero. A difference of 1 is allowed for odd lengths: 23 characters leave 37 blanks, split 18
    // and 19.
    EXPECT_LE(left > right ? left - right : right - left, 1u) << "centred: " << line;
    ExpectInitials(2, row, 60, 13, 5);
  }
}

TEST_F(MenuScreenTest, KeyHelp) {
  // Each line fills the 17 cells from column 63 to 79. In the first, the blanks around the dash
  // have the digit 8, so their colour is compared as well.
  ExpectSpans({
      {63, 22, " [\x1E/\x1F] - Up/Down ", " 8F8F88887787777 "},
      {63, 23, " Enter - Select  ", " FFFFF 8 777777  "},
      {63, 24, "   Esc - Quit    ", "   FFF 8 7777    "},
  });
}

// --- the player screen ---------------------------------------------------------------------

class PlayerScreenTest : public PaintedImage {
 protected:
  void SetUp() override { Paint(PlayerScreen); }
};

TEST_F(PlayerScreenTest, WritesAllCellsOfFiftyRowsOnBlack) {
  ExpectWholePageWritten(50);
}

TEST_F(PlayerScreenTest, ChannelTable) {
  std::vector<Span> spans = {
      {1, 1, "." + Repeat('-', 78) + ".", "1"},
      {1, 2, "|Chnl|Sp|  Sample type |Not|  Command  |Vl|           Volume Bar           |Pan|",
       "1BB331BB1  BB3333 BB33 1BB31  BB33333  1BB1           BB3333 BB3           1BB31"},
      {1, 3, "|----+--+--------------+---+-----------+--+--------------------------------+---|",
       "1"},
      {1, 20, "|" + Repeat('-', 78) + "|", "1"},
  };
  // The zeros are capital letters O, as the image draws them, so a digit 0 would not match.
  const char* numbers[] = {"O1", "O2", "O3", "O4", "O5", "O6", "O7", "O8",
                           "O9", "1O", "11", "12", "13", "14", "15", "16"};
  for (int channel = 1; channel <= 16; ++channel) {
    // Channels 1 to 16 take rows 4 to 19, between the rules of rows 3 and 20.
    const int row = channel + 3;
    for (int column : {1, 6, 9, 24, 28, 40, 43, 76, 80}) spans.push_back({column, row, "|", "1"});
    spans.push_back({2, row, "\xF9" + std::string(numbers[channel - 1]) + "\xF9", "8"});
    // The fields the channel rows write into: sample number, name, note, command, volume,
    // volume bar, panning.
    for (auto [column, width] :
         {std::pair{7, 2}, {10, 14}, {25, 3}, {29, 11}, {41, 2}, {44, 32}, {77, 3}}) {
      // With the 9 bars and the 4 cells of the channel number, these 67 dots account for all 80
      // cells of the row.
      spans.push_back({column, row, Dots(width), "8"});
    }
  }
  ExpectSpans(spans);
}

TEST_F(PlayerScreenTest, InformationAreaFrame) {
  std::vector<Span> spans = {
      {1, 36, "|" + Repeat('-', 78) + "|", "1"},
      {44, 31, "|" + Repeat('-', 35) + "|", "1"},
  };
  for (int row = 21; row <= 35; ++row) {
    for (int column : {1, 44, 80}) spans.push_back({column, row, "|", "1"});
    // The divider at column 69 ends at row 30, above the rule that crosses from column 44 to 80 in
    // row 31.
    if (row <= 30) spans.push_back({69, row, "|", "1"});
  }
  ExpectSpans(spans);
}

TEST_F(PlayerScreenTest, LabelsAndPlaceholders) {
  // The last six dots are for the weekday. "Wednesday" has nine letters, and the three cells
  // expected blank at columns 70 to 72 make up the difference.
  const std::string date = Dots(2) + "/" + Dots(2) + "/" + Dots(2) + "-" + Dots(6);
  ExpectSpans({
      // the left panel
      {3, 22, "Information:", "BB3333333333"},
      {3, 24, "Songname : ", "BB333333 3 "},
      Field(14, 24, Dots(27)),
      {3, 25, "Composer : ", "BB333333 3 "},
      Field(14, 25, Dots(20)),
      {3, 26, "Filename : ", "BB333333 3 "},
      Field(14, 26, Dots(12)),
      {4, 28, "Comment :", "BB33333 3"},
      Field(3, 29, Dots(38)),
      Field(3, 30, Dots(38)),
      Field(3, 31, Dots(38)),
      Field(3, 32, Dots(38)),
      Field(3, 33, Dots(38)),
      Field(3, 34, Dots(38)),
      // the middle panel: every label ends with its colon at column 57
      {50, 22, "Volume : ", "BB3333 3 "},
      Field(59, 22, Dots(2)),
      {51, 23, "Order : ", "BB333 3 "},
      Field(59, 23, Dots(3) + "/" + Dots(3)),
      {49, 24, "Pattern : ", "BB33333 3 "},
      Field(59, 24, Dots(2) + "/" + Dots(2)),
      {53, 25, "Row : ", "BB3 3 "},
      Field(59, 25, Dots(2)),
      {51, 26, "Speed : ", "BB333 3 "},
      Field(59, 26, Dots(2)),
      {53, 27, "BPM : ", "BB3 3 "},
      Field(59, 27, Dots(3)),
      {49, 28, "Samples : ", "BB33333 3 "},
      Field(59, 28, Dots(2)),
      {46, 29, "TimePlayed : (OO:OO)", "BB33BB3333 3 9FF8FF9"},
      // the right panel
      {72, 22, "Flash:", "BB3333"},
      {71, 25, "R : ", "BBBB"},
      Field(75, 25, Dots(2)),
      {71, 26, "G : ", "BBBB"},
      Field(75, 26, Dots(2)),
      {71, 27, "B : ", "BBBB"},
      Field(75, 27, Dots(2)),
      {71, 29, "(On/Off)", "9FF87779"},
      // the clocks, with room after the date for the longest weekday
      {46, 33, "Date : ", "BB33 3 "},
      Field(53, 33, date),
      {70, 33, "   ", " "},
      {46, 34, "Time : ", "BB33 3 "},
      Field(53, 34, Dots(2) + ":" + Dots(2) + ":" + Dots(2)),
  });
}

TEST_F(PlayerScreenTest, EveryPlaceholderDotIsDarkGreyAndEveryBracketLightBlue) {
  int dots = 0;
  // The scan ends at the rule of row 36; the logos and boxes below have colours of their own.
  for (int row = 1; row <= 36; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t ch = Char(column, row);
      if (ch == 0xFA) {
        ++dots;
        EXPECT_EQ(Colour(column, row), 8) << "(" << column << ", " << row << ")";
      }
      if (ch == '(' || ch == ')') {
        EXPECT_EQ(Colour(column, row), 9) << "(" << column << ", " << row << ")";
      }
    }
  }
  // The sum follows the fields: 16 channel rows, the song's name, composer and file name, six
  // comment lines, the middle panel from volume to samples, the three colour values, date and
  // time. It comes to 1404, so a stray or missing dot fails even when its colour is right.
  EXPECT_EQ(dots, 16 * 67 + 27 + 20 + 12 + 6 * 38 + 2 + 6 + 4 + 2 + 2 + 3 + 2 + 3 * 2 + 12 + 6);
}

TEST_F(PlayerScreenTest, ArtStaysInItsPlaces) {
  // The small figure of the clock panel.
  EXPECT_GT(CountArt(73, 78, 32, 35, 7, 8), 0);
  // The three columns left of the figure stay blank, which in row 33 includes the room kept for
  // the weekday.
  EXPECT_EQ(CountArt(70, 72, 32, 35, 7, 8), 0);
  EXPECT_EQ(Char(79, 33), ' ');

  // The big logo, its lowest strokes cutting through the rule of row 43.
  EXPECT_GT(CountArt(4, 77, 37, 42, 5, 13), 0);
  for (int row = 37; row <= 42; ++row) {
    // Two blanks inside each side bar keep the logo within columns 4 to 77, the range counted
    // above.
    ExpectSpans({{1, row, "|  ", "1"}, {78, row, "  |", "1"}});
  }
  int cuts = 0;
  for (int column = 2; column <= 79; ++column) {
    // Both character and colour must match: a dash in a logo colour is a stroke of the logo, not
    // part of the rule.
    const bool rule = Char(column, 43) == '-' && Colour(column, 43) == 1;
    cuts += rule ? 0 : 1;
    if (!rule) {
      EXPECT_TRUE(Colour(column, 43) == 5 || Colour(column, 43) == 13) << column;
    }
  }
  EXPECT_GT(cuts, 0);
  ExpectSpans({{1, 43, "|", "1"}, {80, 43, "|", "1"}});

  // The three boxes and the second logo, which cuts through the bottom edge.
  for (int row = 44; row <= 49; ++row) {
    for (int column : {1, 12, 69, 80}) ExpectSpans({{column, row, "|", "1"}});
    ExpectInitials(2, row, 10, 15, 7);
    ExpectInitials(70, row, 10, 15, 7);
  }
  // The initials check skips blanks and would pass on an empty box, so the counts make sure that
  // both side boxes hold something.
  EXPECT_GT(CountArt(2, 11, 44, 49, 7, 15), 0);
  EXPECT_GT(CountArt(70, 79, 44, 49, 7, 15), 0);
  EXPECT_GT(CountArt(13, 68, 44, 49, 5, 13), 0);
  // The corner and 12 dashes cover columns 1 to 13, the other end 68 to 80, so the logo may cut
  // the edge only in columns 14 to 67, scanned next.
  ExpectSpans({{1, 50, "`" + Repeat('-', 12), "1"}, {68, 50, Repeat('-', 12) + "'", "1"}});
  cuts = 0;
  for (int column = 14; column <= 67; ++column) {
    if (Char(column, 50) == '-' && Colour(column, 50) == 1) continue;
    ++cuts;
    EXPECT_TRUE(Colour(column, 50) == 5 || Colour(column, 50) == 13) << column;
  }
  EXPECT_GT(cuts, 0);
}

}  // namespace
}  // namespace orvesta::screen
