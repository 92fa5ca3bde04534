/*
 * Runs the text layer against a plain VgaText state, a headless front end and a clock that the
 * tests set by hand. Writes land in the state's text memory and cursor fields, keys and presented
 * frames go through the front end, and the clock decides which retrace has begun. The layer takes
 * 1-based columns and rows, while the state stores 0-based ones, so many expected values are one
 * lower than the arguments. StartTextLayer comes first where text is written with a chosen colour
 * or may scroll, because it picks up the attribute and the window from the screen.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/Headless.h"
#include "screen/TextLayer.h"
#include "screen/VgaText.h"

namespace orvesta::screen {
namespace {

class TextLayerTest : public testing::Test {
 protected:
  std::size_t Offset(int column, int row) const {
    return (static_cast<std::size_t>(row - 1) * 80 + static_cast<std::size_t>(column - 1)) * 2;
  }
  // Takes the layer's 1-based column and row, so that a test can write and check a cell with the
  // same numbers.
  std::uint8_t Char(int column, int row) const { return vga.CharacterAt(column - 1, row - 1); }
  std::uint8_t Attr(int column, int row) const { return vga.AttributeAt(column - 1, row - 1); }

  VgaText vga;
  frontend::HeadlessFrontEnd front;
  ManualClock clock;
  // Works on the three members above, so it must stay declared after them.
  TextLayer text{vga, front, clock};
};

// ---- Power-on state -------------------------------------------------------------------------

TEST(VgaTextDefaults, Mode3PowerOnState) {
  VgaText vga;
  // Colour 6 goes to DAC entry 0x14, which is 20 and holds the brown checked below. Colours 8 to
  // 15 go to 0x38 to 0x3F, which is why entries 56 to 63 hold the bright colours.
  const std::array<std::uint8_t, 16> registers = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                                  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  EXPECT_EQ(vga.attributeRegisters, registers);
  EXPECT_EQ(vga.dac[0], (DacColour{0, 0, 0}));
  EXPECT_EQ(vga.dac[1], (DacColour{0, 0, 42}));
  EXPECT_EQ(vga.dac[7], (DacColour{42, 42, 42}));
  EXPECT_EQ(vga.dac[20], (DacColour{42, 21, 0}));
  EXPECT_EQ(vga.dac[56], (DacColour{21, 21, 21}));
  EXPECT_EQ(vga.dac[57], (DacColour{21, 21, 63}));
  EXPECT_EQ(vga.dac[63], (DacColour{63, 63, 63}));
  EXPECT_EQ(vga.dac[64], (DacColour{0, 0, 0}));
  EXPECT_EQ(vga.dac[79], (DacColour{63, 63, 63}));
  EXPECT_EQ(vga.cursorStart, 0x0D);
  EXPECT_EQ(vga.cursorEnd, 0x0E);
  EXPECT_EQ(vga.rows, 25);
  EXPECT_EQ(vga.fontHeight, 16);
  EXPECT_EQ(vga.biosRowsMinusOne, 24);
  // A blank cell is a space in light grey on black, not a zero byte. Tests that need to tell a
  // written blank from an untouched cell therefore fill the memory with zero first.
  EXPECT_EQ(vga.CharacterAt(0, 0), 0x20);
  EXPECT_EQ(vga.AttributeAt(79, 24), 0x07);
}

// ---- Direct cell writes ---------------------------------------------------------------------

TEST_F(TextLayerTest, PutCellStoresAtRowAndColumnOffset) {
  // Row 4 and column 44 are cell 3 * 80 + 43 = 283. With two bytes a cell, the character is at 566
  // and the attribute follows it.
  text.PutCell(44, 4, 0xFE, 0x09);
  EXPECT_EQ(vga.textMemory[566], 0xFE);
  EXPECT_EQ(vga.textMemory[567], 0x09);
  text.PutCell(1, 1, 'a', 0x1F);
  EXPECT_EQ(vga.textMemory[0], 'a');
  EXPECT_EQ(vga.textMemory[1], 0x1F);
  // Row 50 is accepted although the screen has 25 rows: cell 49 * 80 + 79 = 3999 starts at byte
  // 7998.
  text.PutCell(80, 50, 'z', 0x0F);
  EXPECT_EQ(vga.textMemory[7998], 'z');
  // No bounds check on the column: column 81 is column 1 of the next row.
  text.PutCell(81, 2, 'n', 0x02);
  // Cell 1 * 80 + 80 = 160 is the first one of row 3.
  EXPECT_EQ(Char(1, 3), 'n');
}

TEST_F(TextLayerTest, PutCellOutsideTextMemoryWritesNothing) {
  // The whole memory is compared, so a write that landed elsewhere after wrapping would show as
  // well.
  const auto before = vga.textMemory;
  text.PutCell(1, 206, 'x', 0x0F);  // byte 32800
  text.PutCell(1, 0, 'x', 0x0F);    // before the first cell
  EXPECT_EQ(vga.textMemory, before);
}

// The cell lists are samples at the edges of a run, not everything that it covers.
struct FillCase {
  std::string name;
  int column, row, count;
  std::vector<std::pair<int, int>> written;    // (column, row)
  std::vector<std::pair<int, int>> untouched;  // (column, row)
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const FillCase& c, std::ostream* os) {
  *os << c.name;
}

class FillCellsTest : public TextLayerTest, public testing::WithParamInterface<FillCase> {};

TEST_P(FillCellsTest, FillsRunAcrossRows) {
  // Zero is neither the fill character nor the blank, so a zero character means that the run did
  // not get there.
  vga.textMemory.fill(0);
  const FillCase& c = GetParam();
  text.FillCells(c.column, c.row, 0xFA, 0x08, c.count);
  for (auto [column, row] : c.written) {
    SCOPED_TRACE("written (" + std::to_string(column) + ", " + std::to_string(row) + ")");
    EXPECT_EQ(Char(column, row), 0xFA);
    EXPECT_EQ(Attr(column, row), 0x08);
  }
  for (auto [column, row] : c.untouched) {
    SCOPED_TRACE("untouched (" + std::to_string(column) + ", " + std::to_string(row) + ")");
    EXPECT_EQ(Char(column, row), 0);
  }
}

// Four cells from column 78 take columns 78 to 80 and then column 1 of the next row, with no gap
// or line break. A count of zero writes nothing, not even the first cell.
INSTANTIATE_TEST_SUITE_P(
    Runs, FillCellsTest,
    testing::Values(
        FillCase{"PastColumn80", 78, 4, 4, {{78, 4}, {80, 4}, {1, 5}}, {{77, 4}, {2, 5}}},
        FillCase{"CountZero", 10, 10, 0, {}, {{10, 10}}},
        FillCase{"WholeRow", 1, 3, 80, {{1, 3}, {80, 3}}, {{80, 2}, {1, 4}}},
        // Row 204 starts 144 cells before the end (row 205 has 64): the run is cut there and
        // nothing comes round to the first row.
        FillCase{"CutAtEndOfMemory", 1, 204, 1000, {{1, 204}, {64, 205}}, {{1, 1}, {16, 1}}}),
    [](const auto& param) { return param.param.name; });

TEST_F(TextLayerTest, ZeroTextMemoryClearsFirst4000BytesOnly) {
  // 25 rows of 80 cells at two bytes are 4000 bytes, so row 26 starts at the first byte left alone
  // and keeps its power-on blank.
  text.ZeroTextMemory();
  EXPECT_EQ(Char(1, 1), 0);
  EXPECT_EQ(Attr(80, 25), 0);
  EXPECT_EQ(Char(1, 26), 0x20);
  EXPECT_EQ(Attr(1, 26), 0x07);
}

// ---- Screen size and clearing ---------------------------------------------------------------

struct SizeCase {
  // The two BIOS bytes are the input, and rows and columns are what the layer should make of them.
  std::uint8_t biosRowsMinusOne;
  std::uint8_t biosColumns;
  int rows;
  int columns;
};

// "24x80": the BIOS bytes of the case, as the test is named.
std::string SizeName(const SizeCase& c) {
  // to_string turns the bytes into digits, because they are promoted to int. The "x" between them
  // keeps the test name valid for GoogleTest.
  return std::to_string(c.biosRowsMinusOne) + "x" + std::to_string(c.biosColumns);
}

// Without int{} the stream would print the two bytes as characters.
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << "rows - 1 = " << int{c.biosRowsMinusOne} << ", columns = " << int{c.biosColumns};
}

class ScreenSizeTest : public TextLayerTest, public testing::WithParamInterface<SizeCase> {};

// The row count is the BIOS byte plus one in 8 bits, raised to 12 when it is lower; columns are
// raised to 40. So 24 gives 25 rows, 10 gives 11 and then 12, and 255 wraps to 0 and also ends at
// 12.
TEST_P(ScreenSizeTest, RowsAndColumnsFromBiosBytes) {
  const SizeCase& c = GetParam();
  vga.biosRowsMinusOne = c.biosRowsMinusOne;
  vga.biosColumns = c.biosColumns;
  EXPECT_EQ(text.ScreenRows(), c.rows);
  EXPECT_EQ(text.ScreenColumns(), c.columns);

  // Zeroed so that the blanks show how far ClearScreen went.
  vga.textMemory.fill(0);
  text.ClearScreen();
  // 255 rows of 255 columns would be 65025 cells, but the 32 KiB hold 16384, and clearing must
  // stop there.
  const std::size_t cells = std::min<std::size_t>(std::size_t(c.rows) * c.columns, 16384);
  EXPECT_EQ(vga.textMemory[(cells - 1) * 2], 0x20);
  EXPECT_EQ(vga.textMemory[(cells - 1) * 2 + 1], 0x07);
  // When the memory is full there is no cell after the last one, and the index would run past the
  // array.
  if (cells < 16384) {
    EXPECT_EQ(vga.textMemory[cells * 2], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BiosBytes, ScreenSizeTest,
                         testing::Values(SizeCase{24, 80, 25, 80}, SizeCase{49, 80, 50, 80},
                                         SizeCase{0, 80, 12, 80},        // no row count kept
                                         SizeCase{255, 80, 12, 80},      // 8-bit sum wraps to 0
                                         SizeCase{10, 80, 12, 80},       // 11 rows: below 12
                                         SizeCase{24, 20, 25, 40},       // below 40 columns
                                         SizeCase{254, 255, 255, 255}),  // cut at 32 KiB
                         [](const auto& param) { return SizeName(param.param); });

TEST_F(TextLayerTest, ClearScreenLeavesCursor) {
  // Away from the top left, so that a clear which moved the cursor home would be noticed.
  text.SetCursor(17, 9);
  text.ClearScreen();
  EXPECT_EQ(vga.cursorColumn, 16);
  EXPECT_EQ(vga.cursorRow, 8);
}

// ---- Colours --------------------------------------------------------------------------------

struct ColourCase {
  std::string name;
  std::uint8_t start;
  // Applied in order, each step to the attribute that the step before it left.
  std::vector<std::pair<char, std::uint8_t>> steps;  // 'f' foreground, 'b' background
  std::uint8_t expected;
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.name;
}

class TextColourTest : public TextLayerTest, public testing::WithParamInterface<ColourCase> {};

// Foreground is the low four bits, background the next three, and each setter leaves the other
// part alone. WhiteOnLightGrey goes from 0x07 to 0x77 and then 0x7F. A background of 9 loses its
// top bit and becomes 1, giving 0x17 rather than a blinking 0x97.
TEST_P(TextColourTest, AttributeArithmetic) {
  const ColourCase& c = GetParam();
  vga.textMemory[1] = c.start;  // the attribute under the cursor becomes the text attribute
  // Keeps the low seven bits of the attribute it finds, so 0x9E starts as 0x1E.
  text.StartTextLayer();
  for (auto [kind, colour] : c.steps) {
    if (kind == 'f') text.SetTextColour(colour);
    if (kind == 'b') text.SetTextBackground(colour);
  }
  EXPECT_EQ(text.TextAttribute(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TextColourTest,
    testing::Values(ColourCase{"WhiteOnLightGrey", 0x07, {{'b', 7}, {'f', 15}}, 0x7F},
                    ColourCase{"MenuHighlight", 0x07, {{'f', 0}, {'b', 7}}, 0x70},
                    ColourCase{"ForegroundKeepsBackground", 0x47, {{'f', 9}}, 0x49},
                    ColourCase{"BackgroundTakesThreeBits", 0x07, {{'b', 9}}, 0x17},
                    ColourCase{"StartClearsBlink", 0x9E, {}, 0x1E},
                    ColourCase{"LightGreyOnBlack", 0x1E, {{'f', 7}, {'b', 0}}, 0x07}),
    [](const auto& param) { return param.param.name; });

// ---- Text at the cursor ---------------------------------------------------------------------

TEST_F(TextLayerTest, WriteTextAdvancesCursor) {
  text.StartTextLayer();
  text.SetTextColour(14);
  text.SetCursor(5, 3);
  text.WriteText("Hi");
  EXPECT_EQ(Char(5, 3), 'H');
  EXPECT_EQ(Char(6, 3), 'i');
  EXPECT_EQ(Attr(6, 3), 0x0E);
  // Two characters from column 5 leave the cursor at column 7, stored as 6.
  EXPECT_EQ(vga.cursorColumn, 6);
  EXPECT_EQ(vga.cursorRow, 2);
}

TEST_F(TextLayerTest, WriteTextWrapsAndScrollsWindow) {
  text.StartTextLayer();
  // Rows 1 and 2 are marked to tell what a scroll does: q is lost off the top and r takes its
  // place.
  text.PutCell(1, 2, 'r', 0x07);
  text.PutCell(1, 1, 'q', 0x07);
  // A background other than black shows which attribute the row that scrolls in is filled with.
  text.SetTextBackground(1);
  text.SetCursor(79, 25);
  text.WriteText("ABC");
  // Writing column 80 of the last row moved the cursor below the window: one row up.
  EXPECT_EQ(Char(79, 24), 'A');
  // B fills column 80, so the scroll comes at once, before C is written. A and B have therefore
  // moved up to row 24, and C starts the new row 25.
  EXPECT_EQ(Char(80, 24), 'B');
  EXPECT_EQ(Char(1, 25), 'C');
  EXPECT_EQ(Attr(1, 25), 0x17);
  // The rest of the new row is spaces in the current attribute 0x17, not the power-on 0x07.
  EXPECT_EQ(Char(2, 25), ' ');
  EXPECT_EQ(Attr(80, 25), 0x17);
  EXPECT_EQ(Char(1, 1), 'r');
  EXPECT_EQ(vga.cursorColumn, 1);
  EXPECT_EQ(vga.cursorRow, 24);
}

TEST_F(TextLayerTest, WriteTextWrapsWithoutScrollAboveBottom) {
  text.StartTextLayer();
  text.SetCursor(80, 10);
  text.WriteText("XY");
  EXPECT_EQ(Char(80, 10), 'X');
  EXPECT_EQ(Char(1, 11), 'Y');
  // Stored row 10 is row 11: the cursor went down a row and the text above did not move.
  EXPECT_EQ(vga.cursorRow, 10);
}

TEST_F(TextLayerTest, WindowStaysTheScreenFoundAtStart) {
  text.StartTextLayer();
  // Comes after the start on purpose. The window was taken while the screen had 25 rows, and the
  // mode change does not widen it, so windowBottom is still 24.
  text.SetTextMode50();
  // Rows below the 25-row window are written in place; only a move below it scrolls.
  text.SetCursor(72, 29);
  text.WriteText("On");
  EXPECT_EQ(Char(72, 29), 'O');
  EXPECT_EQ(Char(73, 29), 'n');
  EXPECT_EQ(vga.windowBottom, 24);
}

TEST_F(TextLayerTest, WriteLineEndsAtColumnOneOfNextRow) {
  text.StartTextLayer();
  text.SetCursor(1, 25);
  // The text overwrites this mark on row 25 and then scrolls up with the row, leaving a blank in
  // its place.
  text.PutCell(1, 25, 'p', 0x07);
  text.WriteLine("Bye");
  EXPECT_EQ(Char(1, 24), 'B');
  EXPECT_EQ(Char(1, 25), ' ');
  EXPECT_EQ(vga.cursorColumn, 0);
  // The line end on the last row scrolled, so the cursor is still on row 25, now at its first
  // column.
  EXPECT_EQ(vga.cursorRow, 24);

  // Away from the bottom a line end only moves the cursor: from row 3 to row 4, stored as 3.
  text.SetCursor(1, 3);
  text.WriteLine("x");
  EXPECT_EQ(vga.cursorColumn, 0);
  EXPECT_EQ(vga.cursorRow, 3);
}

// ---- Start-up -------------------------------------------------------------------------------

TEST_F(TextLayerTest, StartSetsMode3OnlyWhenNotInTextMode) {
  // Mode 0x13 is a graphics mode, so the start has to set mode 3.
  vga.biosMode = 0x13;
  vga.rows = 0;
  vga.textMemory.fill(0);
  text.StartTextLayer();
  EXPECT_EQ(vga.biosMode, 3);
  EXPECT_EQ(vga.rows, 25);
  // The memory was zeroed above. The 0x07 comes from the blanks that the mode set wrote, so the
  // attribute is read after it and not before.
  EXPECT_EQ(text.TextAttribute(), 0x07);

  // Mode 7 is the monochrome text mode and counts as text, so it must be kept. A second state and
  // layer are used because the first one is in mode 3 by now.
  VgaText mono;
  mono.biosMode = 7;
  mono.textMemory.fill(0);
  TextLayer monoText(mono, front, clock);
  monoText.StartTextLayer();
  monoText.InitVideo();
  EXPECT_EQ(mono.biosMode, 7);
  // A mode set would have filled the memory with blanks, so the zero shows that none took place.
  EXPECT_EQ(mono.textMemory[0], 0);
  // InitVideo chooses the segment by the current mode: the monochrome one in mode 7, the colour
  // one in mode 3 below.
  EXPECT_EQ(monoText.TextSegment(), kMonochromeTextSegment);

  text.InitVideo();
  EXPECT_EQ(text.TextSegment(), kColourTextSegment);
}

TEST_F(TextLayerTest, StartTakesAttributeUnderCursorAndWindowFromScreen) {
  vga.cursorColumn = 4;
  vga.cursorRow = 2;
  // One less than the row count, and so the same number as the 0-based bottom row of the window.
  vga.biosRowsMinusOne = 49;
  // Blink is dropped on the way in: 0xAC without bit 7 is 0x2C.
  vga.AttributeAt(4, 2) = 0xAC;
  text.StartTextLayer();
  EXPECT_EQ(text.TextAttribute(), 0x2C);
  EXPECT_EQ(vga.windowTop, 0);
  EXPECT_EQ(vga.windowBottom, 49);
}

// ---- Modes and cursor -----------------------------------------------------------------------

TEST_F(TextLayerTest, Mode25ClearsMemoryAndReloadsDefaults) {
  // Everything that the mode set should reset is moved off its default first, so each check below
  // fails if that part is left out.
  vga.textMemory.fill(0);
  vga.dac[3] = {1, 2, 3};
  vga.attributeRegisters[6] = 6;
  vga.biosRowsMinusOne = 49;
  text.SetCursor(10, 10);
  text.HideCursor();
  text.SetTextMode25();
  EXPECT_EQ(vga.textMemory[0], 0x20);
  EXPECT_EQ(vga.textMemory[1], 0x07);
  // The last byte of the 32 KiB, far beyond the 25 rows shown: the whole memory is filled with
  // blanks.
  EXPECT_EQ(vga.textMemory[kTextMemoryBytes - 1], 0x07);
  EXPECT_EQ(vga.dac, DefaultDac());
  EXPECT_EQ(vga.attributeRegisters[6], 0x14);
  EXPECT_EQ(vga.cursorColumn, 0);
  EXPECT_EQ(vga.cursorRow, 0);
  EXPECT_EQ(vga.cursorStart, 0x0D);
  EXPECT_EQ(vga.cursorEnd, 0x0E);
  EXPECT_EQ(vga.rows, 25);
  EXPECT_EQ(vga.fontHeight, 16);
  EXPECT_EQ(vga.biosRowsMinusOne, 24);
  EXPECT_EQ(text.ScreenRows(), 25);
}

TEST_F(TextLayerTest, Mode50KeepsMemoryAndReloadsPalette) {
  // On row 30, hidden at 25 rows and visible at 50. Unlike the 25-row mode set, this one must keep
  // text already written there.
  text.PutCell(7, 30, 'k', 0x4E);
  text.PutCell(1, 1, 'a', 0x01);
  vga.dac[0] = {9, 9, 9};
  // The counter has to move when the palette is reloaded, for it is how a changed DAC can be told
  // from an unchanged one without comparing the entries.
  const auto generation = vga.dacGeneration;
  text.SetTextMode50();
  EXPECT_EQ(Char(7, 30), 'k');
  EXPECT_EQ(Attr(7, 30), 0x4E);
  EXPECT_EQ(Char(1, 1), 'a');
  EXPECT_EQ(vga.dac, DefaultDac());
  EXPECT_GT(vga.dacGeneration, generation);
  EXPECT_EQ(vga.rows, 50);
  EXPECT_EQ(vga.fontHeight, 8);
  EXPECT_EQ(vga.biosRowsMinusOne, 49);
  EXPECT_EQ(text.ScreenRows(), 50);
  EXPECT_EQ(vga.cursorColumn, 0);
  EXPECT_EQ(vga.cursorRow, 0);
  EXPECT_EQ(vga.cursorStart & 0x20, 0);  // a mode set shows the cursor
}

TEST_F(TextLayerTest, CursorShapeBits) {
  text.RestoreCursor();  // right after a mode set: the default shape, unchanged
  EXPECT_EQ(vga.cursorStart, 0x0D);
  EXPECT_EQ(vga.cursorEnd, 0x0E);

  // Hiding overwrites the start register, so the default shape is not remembered. Restoring only
  // clears bit 0x20, which takes 0x7F to 0x5F and not back to 0x0D. A mode set brings the default
  // back.
  text.HideCursor();
  EXPECT_EQ(vga.cursorStart, 0x7F);
  EXPECT_EQ(vga.cursorEnd, 0x0E);
  text.RestoreCursor();
  EXPECT_EQ(vga.cursorStart, 0x5F);
  EXPECT_EQ(vga.cursorEnd, 0x0E);
}

TEST_F(TextLayerTest, SetCursorIsOneBased) {
  text.SetCursor(1, 1);
  EXPECT_EQ(vga.cursorColumn, 0);
  EXPECT_EQ(vga.cursorRow, 0);
  // The row is not held to the 25 rows in force, so row 50 is stored as 49.
  text.SetCursor(80, 50);
  EXPECT_EQ(vga.cursorColumn, 79);
  EXPECT_EQ(vga.cursorRow, 49);
}

// ---- Keyboard -------------------------------------------------------------------------------

TEST_F(TextLayerTest, ExtendedKeyReadsAsZeroThenScanCode) {
  EXPECT_FALSE(text.KeyAvailable());
  front.PushExtendedKey(scan::kUp);
  front.PushKey('a', 30);
  front.PushKey(27, scan::kEsc);
  ASSERT_TRUE(text.KeyAvailable());
  // A key without a character takes two reads, a zero and then its scan code, 72 for the up arrow.
  // The layer has to hold the scan code between them, ahead of the keys queued later.
  EXPECT_EQ(text.ReadKeyChar(), 0);
  EXPECT_TRUE(text.KeyAvailable());  // the scan code is still to be read
  EXPECT_EQ(text.ReadKeyChar(), 72);
  EXPECT_EQ(text.ReadKeyChar(), 'a');
  EXPECT_EQ(text.ReadKeyChar(), 27);
  EXPECT_FALSE(text.KeyAvailable());
}

TEST_F(TextLayerTest, KeyAvailableConsumesNothingAndIdlesOnlyWithoutKey) {
  EXPECT_FALSE(text.KeyAvailable());
  // An empty poll idles once, which keeps a loop around KeyAvailable from spinning. Polls that
  // find a key leave the count where it is.
  EXPECT_EQ(front.IdleCalls(), 1);
  front.PushKey('x');
  EXPECT_TRUE(text.KeyAvailable());
  EXPECT_TRUE(text.KeyAvailable());
  EXPECT_EQ(front.IdleCalls(), 1);
  EXPECT_EQ(text.ReadKeyChar(), 'x');
}

TEST_F(TextLayerTest, ReadKeyCharWaitsByIdling) {
  front.onIdle = [this] {
    // The count already includes the idle call that is running, so the key arrives during the
    // third and the wait ends without a fourth.
    if (front.IdleCalls() == 3) front.PushKey('k');
  };
  EXPECT_EQ(text.ReadKeyChar(), 'k');
  EXPECT_EQ(front.IdleCalls(), 3);
}

// ---- Break key ------------------------------------------------------------------------------

struct BreakThrown {};

struct BreakCase {
  std::string name;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  void (*operation)(TextLayer&);
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.name;
}

class BreakTest : public TextLayerTest, public testing::WithParamInterface<BreakCase> {};

// The four operations look at the break request before they do their own work. The handler leaves
// by an exception, so whatever the operation does after calling it is skipped.
TEST_P(BreakTest, HandlerRunsAtNextReadOrWrite) {
  int calls = 0;
  text.SetBreakHandler([&] {
    ++calls;
    throw BreakThrown{};
  });
  // Gives ReadKeyChar and KeyAvailable a key that they could take at once. The break must come
  // first and leave the key in the queue.
  front.PushKey('k');
  text.SetCursor(1, 1);
  vga.breakRequested = true;
  EXPECT_THROW(GetParam().operation(text), BreakThrown);
  EXPECT_EQ(calls, 1);
  // Already cleared although the handler threw, so the flag has to be reset before the handler is
  // called. Otherwise the next operation would break again.
  EXPECT_FALSE(vga.breakRequested);
  // Nothing was written or read before the handler: the layer carries on where it stood.
  EXPECT_EQ(vga.CharacterAt(0, 0), 0x20);
  // Still at the left edge, so the text operations did not advance the cursor before they broke
  // off.
  EXPECT_EQ(vga.cursorColumn, 0);
  text.WriteText("w");
  EXPECT_EQ(vga.CharacterAt(0, 0), 'w');
  EXPECT_EQ(text.ReadKeyChar(), 'k');
  // The write and the read after the break did not call the handler again.
  EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, BreakTest,
    testing::Values(BreakCase{"WriteText", [](TextLayer& layer) { layer.WriteText("w"); }},
                    BreakCase{"WriteLine", [](TextLayer& layer) { layer.WriteLine("w"); }},
                    BreakCase{"ReadKeyChar", [](TextLayer& layer) { layer.ReadKeyChar(); }},
                    BreakCase{"KeyAvailable", [](TextLayer& layer) { layer.KeyAvailable(); }}),
    [](const auto& param) { return param.param.name; });

TEST_F(TextLayerTest, BreakArrivingWhileWaitingForKey) {
  int calls = 0;
  text.SetBreakHandler([&] { throw BreakThrown{}; });
  front.onIdle = [&] {
    // The request comes in the second idle call, and the wait must notice it right after that call
    // instead of waiting on for a key.
    if (++calls == 2) vga.breakRequested = true;
  };
  EXPECT_THROW(text.ReadKeyChar(), BreakThrown);
  EXPECT_EQ(calls, 2);
}

// Cell writes neither run the handler nor clear the request, which stays for the next text or key
// operation.
TEST_F(TextLayerTest, CellWritesIgnoreBreak) {
  bool called = false;
  text.SetBreakHandler([&] { called = true; });
  vga.breakRequested = true;
  text.PutCell(1, 1, 'p', 7);
  text.FillCells(1, 2, 'f', 7, 3);
  EXPECT_FALSE(called);
  EXPECT_TRUE(vga.breakRequested);
}

// ---- Retrace and presenting -----------------------------------------------------------------

// Retrace n begins 64 us before frame n, and frame n at n/70 s rounded up to a microsecond.
constexpr std::uint64_t kRetrace1 = 14286 - 64;
// Two frames are 28571.43 microseconds, rounded up to 28572.
constexpr std::uint64_t kRetrace2 = 28572 - 64;
// Frame 70 falls on exactly one second, so no rounding is left at this point.
constexpr std::uint64_t kRetrace70 = 1'000'000 - 64;

TEST_F(TextLayerTest, WaitRetraceAdvancesOneFramePerCall) {
  text.WaitRetrace();
  EXPECT_EQ(clock.microseconds, kRetrace1);
  EXPECT_EQ(front.FramesPresented(), 1);
  text.WaitRetrace();
  EXPECT_EQ(clock.microseconds, kRetrace2);
  EXPECT_EQ(front.FramesPresented(), 2);
  // Starts at 2 for the two waits already made. Each retrace is worked out from its own number:
  // adding 14286 seventy times would give 1,000,020 and drift off the second.
  for (int i = 2; i < 70; ++i) text.WaitRetrace();
  EXPECT_EQ(clock.microseconds, kRetrace70);
  EXPECT_EQ(front.FramesPresented(), 70);
}

TEST_F(TextLayerTest, WaitRetraceInsideUnusedRetraceReturnsAtOnce) {
  // Ten microseconds into the 64 that retrace 2 lasts. The wait counts as met, and the clock does
  // not move.
  clock.microseconds = kRetrace2 + 10;
  text.WaitRetrace();
  EXPECT_EQ(clock.microseconds, kRetrace2 + 10);
  // Retrace 1 passed without being shown and is not made up for: one wait presents one frame.
  EXPECT_EQ(front.FramesPresented(), 1);
  // The same retrace does not serve a second wait.
  text.WaitRetrace();
  // Frame 3 is at 42857.14 microseconds, rounded up to 42858, and its retrace begins 64 before
  // that.
  EXPECT_EQ(clock.microseconds, 42858 - 64);
}

TEST_F(TextLayerTest, WaitRetraceAfterRetraceEndedWaitsForNext) {
  // The retrace ended when frame 2 began at 28572, so being five microseconds late costs a whole
  // frame.
  clock.microseconds = 28572 + 5;  // just after retrace 2
  text.WaitRetrace();
  EXPECT_EQ(clock.microseconds, 42858 - 64);
}

TEST_F(TextLayerTest, KeyPollsPresentOncePerRetrace) {
  EXPECT_FALSE(text.KeyAvailable());
  EXPECT_EQ(front.FramesPresented(), 0);  // no retrace has begun yet
  clock.microseconds = kRetrace1;
  text.KeyAvailable();
  text.KeyAvailable();
  EXPECT_EQ(front.FramesPresented(), 1);
  // No new retrace has begun since the last poll, so there is nothing to present.
  clock.microseconds = 20000;  // later in the same frame
  text.KeyAvailable();
  EXPECT_EQ(front.FramesPresented(), 1);
  // A retrace that a poll presented still serves one wait, without a second frame.
  clock.microseconds = kRetrace1 + 1;
  // Presenting a retrace and using it for a wait are kept apart: the poll did the first and this
  // call does the second.
  text.WaitRetrace();
  EXPECT_EQ(front.FramesPresented(), 1);
  clock.microseconds = kRetrace2;
  front.PushKey('q');
  // A key is already there, so the read has no need to wait, yet it still presents the retrace
  // that has begun.
  EXPECT_EQ(text.ReadKeyChar(), 'q');
  EXPECT_EQ(front.FramesPresented(), 2);
}

TEST_F(TextLayerTest, AWaitForAKeyRestsUntilTheNextRetraceOrWakeUp) {
  // kCursorShown leaves the cursor blinking, so the page needs later retraces. kStill hides it,
  // leaving nothing that changes by itself. kChangedSincePresented also hides it, but writes a
  // cell after the frame was presented.
  enum Page { kCursorShown, kStill, kChangedSincePresented };
  struct Case {
    const char* name;
    Page page;
    std::uint64_t now;
    // Left empty when no wake-up source is set at all, which is not the same as a wake-up due in 0
    // microseconds.
    std::optional<std::uint64_t> wakeUp;  // microseconds from now
    std::uint64_t timeout;
  };
  // The rest ends at the next thing that matters. A page with something to show waits for the
  // retrace: from 10 microseconds into retrace 1 that is 14286 - 10 = 14276, even with a tick at
  // 20000. A still page already shown skips the retrace and rests until the tick, or for the
  // longest rest without one. The first still case has shown nothing yet, so it waits for retrace
  // 1. A tick already due gives 500 and not 0, which would be a busy loop.
  const Case cases[] = {
      {"before the first retrace", kStill, 0, std::nullopt, kRetrace1},
      {"inside a retrace already shown, the cursor blinking", kCursorShown, kRetrace1 + 10,
       std::nullopt, kRetrace2 - kRetrace1 - 10},
      {"one microsecond before a retrace", kCursorShown, kRetrace2 - 1, std::nullopt, 1},
      {"a still page shown: until a key", kStill, kRetrace1 + 10, std::nullopt,
       kLongestRestMicroseconds},
      {"a page written since it was shown", kChangedSincePresented, kRetrace1 + 10, std::nullopt,
       kRetrace2 - kRetrace1 - 10},
      {"a tick heard before the retrace", kStill, kRetrace1 + 10, 5000, 5000},
      {"a still page waits for the tick, not the retrace", kStill, kRetrace1 + 10, 20000, 20000},
      {"a changed page is presented before the tick", kChangedSincePresented, kRetrace1 + 10, 20000,
       kRetrace2 - kRetrace1 - 10},
      {"a tick heard after the retrace", kCursorShown, 1000, 20000, kRetrace1 - 1000},
      {"a tick already due does not make the wait a spin", kStill, 1000, 0, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state, front end and layer for each case, so no presented frame or wake-up source
    // carries over.
    VgaText state;
    frontend::HeadlessFrontEnd headless;
    ManualClock manual;
    TextLayer layer(state, headless, manual);
    if (c.page != kCursorShown) layer.HideCursor();
    manual.microseconds = c.now;
    if (c.page == kChangedSincePresented) {
      // Without this poll the write below would simply be part of the first frame presented, and
      // not a change made after it.
      layer.KeyAvailable();  // presents the retrace begun
      state.CharacterAt(0, 0) = 'w';
    }
    // The source is asked at each wait and gives the time left, not a point on the clock.
    if (c.wakeUp) layer.SetWakeUpSource([&] { return *c.wakeUp; });
    EXPECT_FALSE(layer.KeyAvailable());
    EXPECT_EQ(headless.LastIdleTimeout(), c.timeout) << "KeyAvailable";
    // The key arrives during the first idle call, so ReadKeyChar rests once, and that rest is the
    // one measured. The clock has not moved since the poll, so both must ask for the same time.
    headless.onIdle = [&] { headless.PushKey('k'); };
    EXPECT_EQ(layer.ReadKeyChar(), 'k');
    EXPECT_EQ(headless.LastIdleTimeout(), c.timeout) << "ReadKeyChar";
  }
}

TEST_F(TextLayerTest, PollingLoopSeesFramesAsTimePasses) {
  // Steps of a millisecond mostly jump over the 64 microseconds of a retrace. A poll must
  // therefore present a retrace that has begun since the last one, even when it is already over.
  front.onIdle = [this] { clock.Advance(1000); };
  while (clock.microseconds <= 1'000'000) text.KeyAvailable();
  // Retrace 70 begins at 999,936, and the last poll, at exactly 1,000,000, presents it. None of
  // the 70 is missed or shown twice.
  EXPECT_EQ(front.FramesPresented(), 70);
}

}  // namespace
}  // namespace orvesta::screen
