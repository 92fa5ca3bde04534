#pragma once
// Code page 437, the character set of the PC's text modes, and its Unicode equivalents. The
// control range 00h-1Fh and 7Fh are the graphics the VGA font draws there (smileys, arrows,
// the house), not control codes, because that is what a program writing them to text memory
// sees on screen.

#include <cstdint>

namespace orvesta::frontend {

// The Unicode character that looks like the code-page-437 character `code`. 00h maps to
// U+0000 (a blank cell), 20h..7Eh to ASCII.
char32_t Cp437ToUnicode(std::uint8_t code);

// The code-page-437 character for a Unicode character, or -1 when the code page has none.
// U+0000 gives 0; a few look-alikes (U+25CF black circle, U+2713 check mark, ...) map to the
// glyph that draws them.
int UnicodeToCp437(char32_t unicode);

}  // namespace orvesta::frontend
