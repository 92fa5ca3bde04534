#pragma once
// Turns the emulated VGA text display into pixels as the card's 720x400 text modes draw it:
// 9-pixel cells, the attribute registers and the DAC, blinking characters and the cursor.
// One pure function, shared by the window and the PNG snapshots.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/ShownFrame.h"
#include "screen/VgaText.h"

namespace orvesta::frontend {

struct Rgba {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A rendered frame: 720x400 pixels, 4 bytes each in the order red, green, blue, alpha (SDL's
// RGBA32 and libpng's RGBA both take this layout as it is). A page of more than 50 rows of the
// 8x8 font is drawn taller, 8 lines a row, with the same cells.
struct Frame {
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 400;
  int height = kHeight;
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(kWidth * kHeight * 4, 0);

  Rgba Pixel(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  }
};

inline constexpr int kCellWidth = 9;
using screen::BlinkPhase;
using screen::BlinkPhaseAt;
using screen::kCharacterBlinkFrames;
using screen::kCursorBlinkFrames;

// A 6-bit DAC intensity as 8 bits, rounded to nearest: (v * 255 + 31) / 63, so 63 gives 255
// and 21 (the grey steps) gives 85, exactly the levels a VGA's converter puts out.
constexpr std::uint8_t DacTo8Bit(std::uint8_t sixBit) {
  return static_cast<std::uint8_t>((static_cast<unsigned>(sixBit & 0x3F) * 255 + 31) / 63);
}

// The colour a 4-bit text colour shows: through the attribute register to a DAC entry (its
// low 6 bits, as the colour-select register leaves them in the text modes), with DAC entry 0
// showing the flash colour while a flash is pending in this frame.
Rgba TextColour(const screen::VgaText& vga, int colour);

// Renders the visible page. `frameNumber` counts display frames (70 a second) and drives the
// blink of characters with attribute bit 7 and of the cursor; frame 0 shows both lit.
void RenderFrame(const screen::VgaText& vga, std::uint64_t frameNumber, Frame& frame);
Frame RenderFrame(const screen::VgaText& vga, std::uint64_t frameNumber = 0);

// Draws the cells [firstColumn, endColumn) of one row into `frame` as RenderFrame draws them,
// leaving the rest of it as it is: a front end that knows which cells changed redraws only
// those.
void RenderCells(const screen::VgaText& vga, std::uint64_t frameNumber, int row, int firstColumn,
                 int endColumn, Frame& frame);
// The pixel height of a cell as drawn, the lines of the frame (400, or more for a page taller
// than that) and the rows of the page that fit them.
int CellHeightOf(const screen::VgaText& vga);
int FrameHeightOf(const screen::VgaText& vga);
int RenderedRows(const screen::VgaText& vga);

}  // namespace orvesta::frontend
