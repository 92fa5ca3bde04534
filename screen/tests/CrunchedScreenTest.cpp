/*
 * Paints small crunched images into marked text memory and checks which cells took a character and
 * attribute and which kept the mark. Each table case pairs a byte stream with a sample of cells;
 * the parameterised test paints it from the top left and compares those cells. The plain tests
 * after it cover what the table leaves out: the cursor and palette stay as they were, output is
 * cut at the end of text memory, and an empty image changes nothing. Table cells are 1-based,
 * while VgaText counts from 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/CrunchedScreen.h"
#include "screen/VgaText.h"

namespace orvesta::screen {
namespace {

// A cell no decoder write produces, so untouched cells are easy to tell.
constexpr std::uint8_t kMarkChar = 0xB0;
constexpr std::uint8_t kMarkAttr = 0x5A;

struct CellCheck {
  int column;  // 1-based
  int row;
  std::uint8_t character;
  std::uint8_t attribute;
};

struct DecodeCase {
  std::string name;
  std::vector<std::uint8_t> image;
  std::vector<CellCheck> cells;  // kMarkChar/kMarkAttr marks a cell that must stay untouched
};

// Named in test listings by its case name rather than by its bytes.
void PrintTo(const DecodeCase& decodeCase, std::ostream* out) {
  *out << decodeCase.name;
}

std::vector<std::uint8_t> Repeat(std::uint8_t byte, int count) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(count), byte);
}

// Keeps the parts in order, so a long stretch of literals can sit between colour and control bytes
// without being spelled out.
std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

CellCheck Untouched(int column, int row) {
  return {column, row, kMarkChar, kMarkAttr};
}

// A run's count byte is one less than its length: 0x19 0xFF writes 256 spaces, three rows of 80
// and 16 more, so column 16 of row 4 is the last. Blink is bit 7 of the attribute: 0x0F then 0x1B
// gives 0x8F and a later 0x0E gives plain 0x0E, but 0x14 after 0x1B keeps the bit and gives 0xC0.
std::vector<DecodeCase> DecodeCases() {
  return {
      {"SpaceRunOfOne", {0x19, 0x00}, {{1, 1, ' ', 0x00}, Untouched(2, 1)}},
      {"CharacterRunOfOne", {0x1A, 0x00, 'A'}, {{1, 1, 'A', 0x00}, Untouched(2, 1)}},
      {"LongestSpaceRunCovers256Cells",
       {0x19, 0xFF},
       {{1, 1, ' ', 0}, {16, 4, ' ', 0}, Untouched(17, 4)}},
      {"CharacterRunRepeatsCharacter",
       {0x0E, 0x1A, 0x02, 0x1E},
       {{1, 1, 0x1E, 0x0E}, {3, 1, 0x1E, 0x0E}, Untouched(4, 1)}},
      {"ForegroundCodeCancelsBlink",
       {0x0F, 0x1B, 'A', 0x0E, 'B'},
       {{1, 1, 'A', 0x8F}, {2, 1, 'B', 0x0E}}},
      {"BackgroundCodeKeepsBlink", {0x1B, 0x14, 'A'}, {{1, 1, 'A', 0xC0}}},
      {"BackgroundKeepsForeground",
       {0x01, 0x17, 'A', 0x10, 'B'},
       {{1, 1, 'A', 0x71}, {2, 1, 'B', 0x01}}},
      {"LiteralsFrom1Ch", {0x1C, 0xFF, 0x20}, {{1, 1, 0x1C, 0}, {2, 1, 0xFF, 0}, {3, 1, ' ', 0}}},
      {"NextLineAfterShortRowSkipsRest",
       Join({{0x07}, Repeat('a', 10), {0x18, 'X'}}),
       {{10, 1, 'a', 7}, Untouched(11, 1), Untouched(80, 1), {1, 2, 'X', 7}}},
      {"NextLineAfterFullRowMovesOneRow",
       Join({Repeat('a', 80), {0x18, 'X'}}),
       {{80, 1, 'a', 0}, {1, 2, 'X', 0}, Untouched(2, 2), Untouched(1, 3)}},
      {"NextLinesAtStartSkipRows",
       {0x18, 0x18, 'X'},
       {Untouched(1, 1), Untouched(1, 2), {1, 3, 'X', 0}}},
      {"WritesRunOnIntoNextRow",
       Join({Repeat('a', 79), {0x1A, 0x01, 'b'}}),
       {{80, 1, 'b', 0}, {1, 2, 'b', 0}, Untouched(2, 2)}},
      {"CutInsideSpaceRunStops", {'A', 0x19}, {{1, 1, 'A', 0}, Untouched(2, 1)}},
      {"CutInsideCharacterRunStops", {'A', 0x1A, 0x05}, {{1, 1, 'A', 0}, Untouched(2, 1)}},
      {"ColourCodesAloneWriteNothing", {0x0F, 0x17, 0x1B}, {Untouched(1, 1)}},
  };
}

class CrunchedScreenDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(CrunchedScreenDecode, WritesExpectedCells) {
  VgaText vga;
  // Character and attribute bytes alternate, hence the step of two. The whole memory is marked,
  // not just the first page.
  for (std::size_t i = 0; i < vga.textMemory.size(); i += 2) {
    vga.textMemory[i] = kMarkChar;
    vga.textMemory[i + 1] = kMarkAttr;
  }
  const DecodeCase& c = GetParam();
  PaintCrunchedScreen(vga, CrunchedScreen{c.image});
  for (const CellCheck& cell : c.cells) {
    SCOPED_TRACE("cell (" + std::to_string(cell.column) + ", " + std::to_string(cell.row) + ")");
    EXPECT_EQ(vga.CharacterAt(cell.column - 1, cell.row - 1), cell.character);
    EXPECT_EQ(vga.AttributeAt(cell.column - 1, cell.row - 1), cell.attribute);
  }
}

// GoogleTest needs these names to be unique and without spaces or punctuation, so a new case must
// be named with letters and digits.
INSTANTIATE_TEST_SUITE_P(Codes, CrunchedScreenDecode, testing::ValuesIn(DecodeCases()),
                         [](const auto& param) { return param.param.name; });

TEST(CrunchedScreen, DoesNotTouchCursorOrPalette) {
  VgaText vga;
  vga.cursorColumn = 5;
  vga.cursorRow = 7;
  const auto dac = vga.dac;
  // Two runs of 256 spaces write 512 cells in all, enough to show if painting moved the stored
  // cursor along.
  const std::vector<std::uint8_t> image = {0x0F, 0x19, 0xFF, 0x19, 0xFF};
  PaintCrunchedScreen(vga, CrunchedScreen{image});
  EXPECT_EQ(vga.cursorColumn, 5);
  EXPECT_EQ(vga.cursorRow, 7);
  EXPECT_EQ(vga.dac, dac);
}

TEST(CrunchedScreen, WritesStopAtEndOfTextMemory) {
  VgaText vga;
  vga.textMemory.fill(0);
  // 204 line steps reach row 205, which begins 64 cells before the end of the 32 KiB.
  const auto image = Join({{0x0F}, Repeat(0x18, 204), {0x1A, 0xFF, 'Z'}});
  PaintCrunchedScreen(vga, CrunchedScreen{image});
  // Cell 16383 for 32 KiB. Row 205 starts at cell 204 * 80 = 16320, which is lastCell - 63, so 64
  // of the 256 cells asked for fit and the rest are dropped.
  const std::size_t lastCell = kTextMemoryBytes / 2 - 1;
  EXPECT_EQ(vga.textMemory[lastCell * 2], 'Z');
  EXPECT_EQ(vga.textMemory[(lastCell - 63) * 2], 'Z');
  // Cell 16319 is column 80 of row 204, just before the run, and must still hold zero.
  EXPECT_EQ(vga.textMemory[(lastCell - 64) * 2], 0);
  // Nothing came round to the start of the memory.
  EXPECT_EQ(vga.textMemory[0], 0);
  EXPECT_EQ(vga.textMemory[1], 0);
}

TEST(CrunchedScreen, EmptyImageWritesNothing) {
  VgaText vga;
  const auto before = vga.textMemory;
  PaintCrunchedScreen(vga, CrunchedScreen{});
  EXPECT_EQ(vga.textMemory, before);
}

}  // namespace
}  // namespace orvesta::screen
