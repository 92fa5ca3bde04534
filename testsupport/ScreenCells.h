#pragma once
// Reading the emulated display back in tests, with 1-based columns and rows as the screens
// are described: the characters of a run of cells, and a cell's colours.

#include <cstdint>
#include <string>

#include "screen/VgaText.h"

namespace orvesta::testsupport {

// The characters (code page 437 bytes) of `length` cells from (column, row) rightwards.
inline std::string TextAt(const screen::VgaText& vga, int column, int row, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    text += static_cast<char>(vga.CharacterAt(c - 1, row - 1));
  }
  return text;
}

// The foreground colour (0..15) of the cell at (column, row).
inline std::uint8_t ColourAt(const screen::VgaText& vga, int column, int row) {
  return vga.AttributeAt(column - 1, row - 1) & 0x0F;
}

}  // namespace orvesta::testsupport
