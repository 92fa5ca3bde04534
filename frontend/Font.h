#pragma once
// Console fonts in the PSF format (versions 1 and 2, with their Unicode tables) and the
// code-page-437 glyph sets the renderer draws with. The fonts are Unicode fonts, so each
// code-page-437 character takes the glyph of its Unicode value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvesta::frontend {

// A PSF font as read from its file: glyphs of `width` x `height` pixels, each row padded to
// whole bytes, most significant bit leftmost.
struct PsfFont {
  int width = 8;
  int height = 16;
  int glyphCount = 0;
  int bytesPerRow = 1;
  std::vector<std::uint8_t> glyphs;  // glyphCount * height * bytesPerRow bytes
  // Unicode value -> glyph index, sorted by Unicode value. Only single characters: the
  // combining sequences some fonts list are of no use to a code-page font.
  std::vector<std::pair<char32_t, int>> unicodeToGlyph;
  // The first Unicode value the table lists for each glyph (0 when none): the character the
  // glyph was drawn for. Later values are often stand-ins (a single-line corner for a
  // double-line one, an arrow for a triangle).
  std::vector<char32_t> firstUnicode;

  // The glyph drawing `unicode`, if the font has one.
  std::optional<int> GlyphFor(char32_t unicode) const;
};

// Reads a PSF 1 or PSF 2 font. Every count and offset is checked against the data; on a
// fault it returns nothing and says why.
std::optional<PsfFont> ParsePsf(std::span<const std::uint8_t> data, std::string& whyNot);

// 256 glyphs of 8 pixels width, one byte per pixel row, indexed by code-page-437 code.
struct Cp437Font {
  int height = 16;
  std::vector<std::uint8_t> rows;  // 256 * height bytes
  // Codes whose Unicode value the source font lacks; they are drawn with its replacement
  // glyph (or blank), and an embedded font is expected to leave this empty.
  std::vector<std::uint8_t> missing;

  const std::uint8_t* Glyph(std::uint8_t code) const {
    return rows.data() + static_cast<std::size_t>(code) * static_cast<std::size_t>(height);
  }
};

// Picks the code-page-437 glyphs out of Unicode fonts of one height, in order of preference.
// Each character takes, in this order: the program's own glyph for it; the first font
// whose glyph was drawn for that character; the first font that has any glyph listed for
// it (a stand-in); the first font's replacement glyph. Code 00h is always blank, as in the
// VGA's own font. Only the left 8 pixels of wider glyphs are kept.
Cp437Font BuildCp437Font(const std::vector<const PsfFont*>& sources);

// The embedded fonts, parsed once: 8x16 for the 25-row mode and 8x8 for the 50-row mode,
// each from console-setup's Uni2 cut, completed from its FullGreek cut.
const Cp437Font& Vga16Font();
const Cp437Font& Vga8Font();
// The font for a cell height: 8 and below take the 8x8 font, taller cells the 8x16 font.
const Cp437Font& FontForHeight(int fontHeight);

}  // namespace orvesta::frontend
