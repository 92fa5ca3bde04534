#include "frontend/Renderer.h"

#include <algorithm>

#include "frontend/Font.h"

namespace orvesta::frontend {
namespace {

// Characters C0h-DFh are the line-drawing set whose ninth pixel column repeats the eighth,
// so horizontal lines join up across cells; every other character leaves it blank.
bool ExtendsToNinthColumn(std::uint8_t code) {
  return code >= 0xC0 && code <= 0xDF;
}

struct CursorRows {
  int first = 0;
  int last = -1;  // first > last: nothing drawn
};

// The cursor's scan lines in a cell of `fontHeight` lines. The start and end bytes count
// lines of the cell; a shape that only fits a 16-line cell (the mode-3 default 0Dh-0Eh) is
// halved for the 8-line font, as the BIOS reprograms it when it loads that font.
CursorRows CursorScanLines(const screen::VgaText& vga, int fontHeight) {
  if (vga.cursorStart & 0x20) return {};
  int first = vga.cursorStart & 0x1F;
  int last = vga.cursorEnd & 0x1F;
  if (fontHeight < 16 && last >= fontHeight) {
    first = first * fontHeight / 16;
    last = last * fontHeight / 16;
  }
  if (first > last || first >= fontHeight) return {};
  return {first, std::min(last, fontHeight - 1)};
}

void PutPixel(Frame& frame, int x, int y, const Rgba& colour) {
  const std::size_t at =
      (static_cast<std::size_t>(y) * Frame::kWidth + static_cast<std::size_t>(x)) * 4;
  frame.rgba[at] = colour.red;
  frame.rgba[at + 1] = colour.green;
  frame.rgba[at + 2] = colour.blue;
  frame.rgba[at + 3] = colour.alpha;
}

struct CellStyle {
  Rgba foreground;
  Rgba background;
};

CellStyle StyleOf(const screen::VgaText& vga, std::uint8_t attribute, bool blinkLit) {
  // Blink is enabled, as the BIOS leaves it: bit 7 blinks the foreground and the background
  // has only colours 0-7.
  const int backgroundColour = (attribute >> 4) & 0x07;
  const bool blinks = (attribute & 0x80) != 0;
  const int foregroundColour = (blinks && !blinkLit) ? backgroundColour : attribute & 0x0F;
  return {TextColour(vga, foregroundColour), TextColour(vga, backgroundColour)};
}

void DrawCell(const screen::VgaText& vga, const Cp437Font& font, int cellHeight, int column,
              int row, bool blinkLit, CursorRows cursor, Frame& frame) {
  const std::uint8_t code = vga.CharacterAt(column, row);
  const std::uint8_t attribute = vga.AttributeAt(column, row);
  const CellStyle style = StyleOf(vga, attribute, blinkLit);
  // The cursor is drawn in the cell's foreground colour even while the character blinks off.
  const Rgba cursorColour = TextColour(vga, attribute & 0x0F);
  const std::uint8_t* glyph = font.Glyph(code);
  const int top = row * cellHeight;
  const int left = column * kCellWidth;
  for (int line = 0; line < cellHeight && top + line < frame.height; ++line) {
    const std::uint8_t bits = line < font.height ? glyph[line] : 0;
    const bool cursorLine = line >= cursor.first && line <= cursor.last;
    for (int x = 0; x < 8; ++x) {
      const bool lit = (bits & (0x80 >> x)) != 0;
      PutPixel(frame, left + x, top + line,
               cursorLine ? cursorColour : (lit ? style.foreground : style.background));
    }
    const bool ninthLit = ExtendsToNinthColumn(code) && (bits & 0x01) != 0;
    PutPixel(frame, left + 8, top + line,
             cursorLine ? cursorColour : (ninthLit ? style.foreground : style.background));
  }
}

}  // namespace

Rgba TextColour(const screen::VgaText& vga, int colour) {
  const int dacIndex = vga.attributeRegisters[static_cast<std::size_t>(colour & 0x0F)] & 0x3F;
  const screen::DacColour& dac = (dacIndex == 0 && vga.flashPending)
                                     ? vga.flashColour
                                     : vga.dac[static_cast<std::size_t>(dacIndex)];
  return {DacTo8Bit(dac.red), DacTo8Bit(dac.green), DacTo8Bit(dac.blue), 255};
}

void RenderFrame(const screen::VgaText& vga, std::uint64_t frameNumber, Frame& frame) {
  frame.height = FrameHeightOf(vga);
  frame.rgba.assign(static_cast<std::size_t>(Frame::kWidth) * frame.height * 4, 0);
  for (std::size_t at = 3; at < frame.rgba.size(); at += 4) frame.rgba[at] = 255;
  for (int row = 0; row < RenderedRows(vga); ++row) {
    RenderCells(vga, frameNumber, row, 0, screen::kColumns, frame);
  }
}

int CellHeightOf(const screen::VgaText& vga) {
  // A cell height the VGA cannot have is drawn as the nearest one it can.
  return std::clamp(vga.fontHeight, 1, 32);
}

int FrameHeightOf(const screen::VgaText& vga) {
  const int rows = std::clamp(vga.rows, 0, screen::kTextMemoryRows);
  return std::max(Frame::kHeight, rows * CellHeightOf(vga));
}

int RenderedRows(const screen::VgaText& vga) {
  const int cellHeight = CellHeightOf(vga);
  return std::clamp(vga.rows, 0, (FrameHeightOf(vga) + cellHeight - 1) / cellHeight);
}

void RenderCells(const screen::VgaText& vga, std::uint64_t frameNumber, int row, int firstColumn,
                 int endColumn, Frame& frame) {
  if (row < 0 || row >= RenderedRows(vga)) return;
  const int cellHeight = CellHeightOf(vga);
  const Cp437Font& font = FontForHeight(cellHeight);
  const BlinkPhase phase = BlinkPhaseAt(frameNumber);
  const CursorRows cursor = CursorScanLines(vga, cellHeight);
  for (int column = std::max(firstColumn, 0); column < std::min(endColumn, screen::kColumns);
       ++column) {
    const bool cursorHere = phase.cursorLit && column == vga.cursorColumn && row == vga.cursorRow;
    DrawCell(vga, font, cellHeight, column, row, phase.charactersLit,
             cursorHere ? cursor : CursorRows{}, frame);
  }
}

Frame RenderFrame(const screen::VgaText& vga, std::uint64_t frameNumber) {
  Frame frame;
  RenderFrame(vga, frameNumber, frame);
  return frame;
}

}  // namespace orvesta::frontend
