#pragma once
// Glyphs this program draws itself, for code-page-437 characters that no embedded console
// font draws faithfully: the console fonts lack the side-pointing triangles, and their 8x8
// cuts hold box-drawing shapes in the slots of most Greek letters.

#include <cstdint>
#include <span>

namespace orvesta::frontend {

struct OwnGlyph {
  std::uint8_t code;      // code-page-437 character
  std::uint8_t rows[16];  // one byte a pixel row, leftmost pixel in the top bit
};

// The own glyphs for cells of `height` lines (8 or 16); empty for any other height.
std::span<const OwnGlyph> OwnGlyphs(int height);

}  // namespace orvesta::frontend
