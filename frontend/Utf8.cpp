#include "frontend/Utf8.h"

#include "frontend/Cp437.h"

namespace orvesta::frontend {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Character 0 is a blank cell on the screen, as the painter shows it, never a NUL byte; every
  // other one has a glyph, so no line made here holds a control byte.
  for (char c : text) {
    AppendUtf8(out, c == '\0' ? U' ' : Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  }
  return out;
}

}  // namespace orvesta::frontend
