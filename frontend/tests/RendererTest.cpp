// Pixels of known cells: colours through the registers and the DAC, the ninth column, the
// flash, the two modes, blink and the cursor; and a PNG round trip.

#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/Font.h"
#include "frontend/Png.h"
#include "frontend/Renderer.h"

namespace orvesta::frontend {
namespace {

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 170, 255};
constexpr Rgba kLightGrey{170, 170, 170, 255};
constexpr Rgba kDarkGrey{85, 85, 85, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// The sixteen text colours as mode 3 sets them up, written here so the renderer is checked
// against known values rather than against another part's defaults.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::uint8_t registers[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int i = 0; i < 16; ++i) vga.attributeRegisters[i] = registers[i];
    const screen::DacColour colours[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                           {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                           {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                           {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) vga.dac[registers[i]] = colours[i];
    vga.cursorStart = 0x20;  // off unless a case turns it on
  }

  void Put(int column, int row, std::uint8_t character, std::uint8_t attribute) {
    vga.CharacterAt(column, row) = character;
    vga.AttributeAt(column, row) = attribute;
  }

  void SetFiftyRows() {
    vga.rows = 50;
    vga.fontHeight = 8;
  }

  // Checks every pixel of a cell against the glyph: lit pixels `foreground`, the rest
  // `background`; the ninth column follows the eighth only where `ninthRepeats`.
  void ExpectCell(const Frame& frame, int column, int row, std::uint8_t character, Rgba foreground,
                  Rgba background, bool ninthRepeats) {
    const Cp437Font& font = FontForHeight(vga.fontHeight);
    const std::uint8_t* glyph = font.Glyph(character);
    for (int line = 0; line < vga.fontHeight; ++line) {
      for (int x = 0; x < 9; ++x) {
        const bool lit =
            x < 8 ? (glyph[line] & (0x80 >> x)) != 0 : ninthRepeats && (glyph[line] & 0x01) != 0;
        ASSERT_EQ(frame.Pixel(column * 9 + x, row * vga.fontHeight + line),
                  lit ? foreground : background)
            << "cell (" << column << ", " << row << ") x " << x << " line " << line;
      }
    }
  }

  int LitPixels(const Frame& frame, int column, int row, Rgba background) {
    int lit = 0;
    for (int line = 0; line < vga.fontHeight; ++line) {
      for (int x = 0; x < 9; ++x) {
        lit += frame.Pixel(column * 9 + x, row * vga.fontHeight + line) != background;
      }
    }
    return lit;
  }

  screen::VgaText vga;
};

TEST_F(RendererTest, DarkGreyDotCell) {
  Put(3, 2, 0xFA, 0x08);
  const Frame frame = RenderFrame(vga);
  ExpectCell(frame, 3, 2, 0xFA, kDarkGrey, kBlack, false);
  // A small dot: a few pixels, nowhere near the cell's edges.
  const int lit = LitPixels(frame, 3, 2, kBlack);
  EXPECT_GT(lit, 0);
  EXPECT_LE(lit, 6);
  EXPECT_EQ(frame.Pixel(3 * 9, 2 * 16 + 7), kBlack);
}

TEST_F(RendererTest, BlackOnLightGreyHighlightCell) {
  Put(10, 4, 'S', 0x70);
  const Frame frame = RenderFrame(vga);
  ExpectCell(frame, 10, 4, 'S', kBlack, kLightGrey, false);
  EXPECT_EQ(frame.Pixel(10 * 9 + 8, 4 * 16), kLightGrey);  // ninth column in the background
  EXPECT_GT(LitPixels(frame, 10, 4, kLightGrey), 10);
}

TEST_F(RendererTest, NinthColumnRepeatsOnlyForLineGraphics) {
  struct Case {
    std::uint8_t character;
    bool repeats;
  };
  const Case cases[] = {{0xC4, true},  {0xC0, true},  {0xDF, true},  {0xDB, true},
                        {0x41, false}, {0xBF, false}, {0xE0, false}, {0xB0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.character));
    Put(0, 0, c.character, 0x07);
    ExpectCell(RenderFrame(vga), 0, 0, c.character, kLightGrey, kBlack, c.repeats);
  }
  // So a run of horizontal lines is one unbroken line across the cells.
  for (int column = 0; column < 3; ++column) Put(column, 1, 0xC4, 0x0F);
  const Frame frame = RenderFrame(vga);
  const std::uint8_t* line = Vga16Font().Glyph(0xC4);
  int lineRow = 0;
  while (line[lineRow] != 0xFF) ++lineRow;
  for (int x = 0; x < 27; ++x) EXPECT_EQ(frame.Pixel(x, 16 + lineRow), kWhite) << x;
}

TEST_F(RendererTest, ColoursGoThroughTheRegistersAndTheDac) {
  struct Case {
    const char* what;
    std::uint8_t dacIndex;
    screen::DacColour dac;
    Rgba shown;
  };
  // Colour 7 is DAC entry 7, colour 6 entry 20 (brown); fade steps of a grey of 42.
  const Case cases[] = {
      {"full grey", 7, {42, 42, 42}, {170, 170, 170, 255}},
      {"fade step 15 of 30", 7, {21, 21, 21}, {85, 85, 85, 255}},
      {"fade step 1 of 30", 7, {1, 1, 1}, {4, 4, 4, 255}},
      {"odd components", 7, {63, 32, 10}, {255, 130, 40, 255}},
      {"brown through register 6", 20, {42, 21, 0}, {170, 85, 0, 255}},
      {"bits above 6 ignored", 7, {0x7F, 0, 0}, {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vga.dac[c.dacIndex] = c.dac;
    const int colour = c.dacIndex == 20 ? 6 : 7;
    Put(0, 0, 0xDB, static_cast<std::uint8_t>(colour));
    EXPECT_EQ(RenderFrame(vga).Pixel(4, 8), c.shown);
  }
  // A register pointing elsewhere moves the colour with it.
  vga.attributeRegisters[7] = 63;
  EXPECT_EQ(RenderFrame(vga).Pixel(4, 8), kWhite);
}

TEST_F(RendererTest, FlashShowsItsColourForDacEntryZero) {
  Put(0, 0, 'A', 0x0F);
  Put(1, 0, 'A', 0x1F);  // blue background: not entry 0
  Put(2, 0, 0xDB, 0x03);
  vga.attributeRegisters[3] = 0;  // colour 3 now uses entry 0 too
  vga.flashPending = true;
  vga.flashColour = {63, 0, 0};
  const Rgba red{255, 0, 0, 255};
  Frame frame = RenderFrame(vga);
  ExpectCell(frame, 0, 0, 'A', kWhite, red, false);
  ExpectCell(frame, 1, 0, 'A', kWhite, kBlue, false);
  EXPECT_EQ(frame.Pixel(2 * 9 + 3, 5), red);
  EXPECT_EQ(frame.Pixel(400, 300), red);  // the empty screen lights up

  vga.flashPending = false;  // the frame after: black again, whatever flashColour holds
  frame = RenderFrame(vga);
  ExpectCell(frame, 0, 0, 'A', kWhite, kBlack, false);
  EXPECT_EQ(frame.Pixel(400, 300), kBlack);
}

TEST_F(RendererTest, FiftyRowModeUsesEightPixelCells) {
  SetFiftyRows();
  Put(0, 0, 0xDB, 0x0F);
  Put(79, 49, 'Z', 0x0F);
  Put(5, 30, 0xFE, 0x09);
  const Frame frame = RenderFrame(vga);
  ExpectCell(frame, 0, 0, 0xDB, kWhite, kBlack, true);
  EXPECT_EQ(frame.Pixel(0, 8), kBlack);  // the block ends after 8 lines
  ExpectCell(frame, 79, 49, 'Z', kWhite, kBlack, false);
  ExpectCell(frame, 5, 30, 0xFE, {85, 85, 255, 255}, kBlack, false);
  EXPECT_GT(LitPixels(frame, 79, 49, kBlack), 0);
}

TEST_F(RendererTest, APageOfMoreThanFiftyRowsIsDrawnTallerWithTheSameCells) {
  SetFiftyRows();
  vga.rows = 66;
  Put(0, 0, 0xDB, 0x0F);
  Put(79, 65, 'Z', 0x0F);
  const Frame frame = RenderFrame(vga);
  EXPECT_EQ(frame.height, 66 * 8);
  EXPECT_EQ(frame.rgba.size(), std::size_t{720} * 66 * 8 * 4);
  ExpectCell(frame, 0, 0, 0xDB, kWhite, kBlack, true);
  ExpectCell(frame, 79, 65, 'Z', kWhite, kBlack, false);
  EXPECT_GT(LitPixels(frame, 79, 65, kBlack), 0);
  vga.rows = 50;
  EXPECT_EQ(RenderFrame(vga).height, 400) << "the 50 rows keep the 400 lines";
}

TEST_F(RendererTest, TwentyFiveRowModeShowsNothingBelowRowTwentyFive) {
  Put(0, 24, 0xDB, 0x0F);
  Put(0, 25, 0xDB, 0x0F);  // in text memory, but past the 25-row page
  const Frame frame = RenderFrame(vga);
  EXPECT_EQ(frame.Pixel(0, 399), kWhite);
  SetFiftyRows();
  EXPECT_EQ(RenderFrame(vga).Pixel(0, 25 * 8), kWhite);
}

TEST_F(RendererTest, BlinkBitBlinksTheForegroundAndLimitsTheBackground) {
  Put(0, 0, 'A', 0x8F);  // white on black, blinking
  Put(1, 0, 'A', 0xF0);  // black on "white": with blink enabled the background is colour 7
  struct Case {
    std::uint64_t frameNumber;
    bool lit;
  };
  const Case cases[] = {{0, true}, {15, true}, {16, false}, {31, false}, {32, true}, {48, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameNumber);
    const Frame frame = RenderFrame(vga, c.frameNumber);
    EXPECT_EQ(LitPixels(frame, 0, 0, kBlack) > 0, c.lit);
    ExpectCell(frame, 1, 0, 'A', c.lit ? kBlack : kLightGrey, kLightGrey, false);
  }
}

TEST_F(RendererTest, CursorAsVgaDrawsIt) {
  struct Case {
    const char* what;
    bool fiftyRows;
    std::uint8_t start, end;
    std::uint64_t frameNumber;
    int firstLine, lastLine;  // firstLine > lastLine: no cursor
  };
  const Case cases[] = {
      {"mode 3 default", false, 0x0D, 0x0E, 0, 13, 14},
      {"blinks off", false, 0x0D, 0x0E, 8, 1, 0},
      {"blinks on again", false, 0x0D, 0x0E, 16, 13, 14},
      {"hidden by bit 5", false, 0x2D, 0x0E, 0, 1, 0},
      {"hidden as HideCursor sets it", false, 0x7F, 0x0E, 0, 1, 0},
      {"block", false, 0x00, 0x0F, 0, 0, 15},
      {"start after end", false, 0x0E, 0x0D, 0, 1, 0},
      {"8x8 font, 16-line shape scaled", true, 0x0D, 0x0E, 0, 6, 7},
      {"8x8 font, own shape", true, 0x06, 0x07, 0, 6, 7},
      {"8x8 font, end past the cell", true, 0x04, 0x09, 0, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vga = {};
    SetUp();
    if (c.fiftyRows) SetFiftyRows();
    Put(5, 3, ' ', 0x0A);  // light green on black: the cursor takes the foreground colour
    vga.cursorColumn = 5;
    vga.cursorRow = 3;
    vga.cursorStart = c.start;
    vga.cursorEnd = c.end;
    const Frame frame = RenderFrame(vga, c.frameNumber);
    const Rgba lightGreen{85, 255, 85, 255};
    for (int line = 0; line < vga.fontHeight; ++line) {
      const bool expected = line >= c.firstLine && line <= c.lastLine;
      for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(frame.Pixel(5 * 9 + x, 3 * vga.fontHeight + line), expected ? lightGreen : kBlack)
            << "line " << line << " x " << x;
      }
    }
    EXPECT_EQ(LitPixels(frame, 6, 3, kBlack), 0);  // only in its own cell
  }
}

TEST_F(RendererTest, PngRoundTrip) {
  Put(0, 0, 'O', 0x0F);
  Put(79, 24, 0xFA, 0x08);
  vga.flashPending = true;
  vga.flashColour = {10, 20, 30};
  const Frame frame = RenderFrame(vga);
  const auto path =
      std::filesystem::path(ORVESTA_BINARY_DIR) / "tests" / "RendererPngRoundTrip.png";
  ASSERT_TRUE(SnapshotPng(vga, path));
  const auto read = ReadPng(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->rgba, frame.rgba);
  EXPECT_FALSE(WritePng("/nonexistent-folder/x.png", frame));
  EXPECT_FALSE(ReadPng("/nonexistent-folder/x.png"));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace orvesta::frontend
