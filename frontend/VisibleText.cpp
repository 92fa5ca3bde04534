#include "frontend/VisibleText.h"

#include <cstdint>

namespace orvesta::frontend {
namespace {

// The length of the UTF-8 character at the start of `text` that a terminal shows as a
// character, or 0 for one it could act on or a byte that starts no valid character.
std::size_t ShownCharacterLength(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;  // a control byte, DEL, a continuation byte on its own, or no lead byte at all
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if ((byte & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte & 0x3F);
  }
  const char32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code <= 0x9F) return 0;  // a C1 control
  return length;
}

void AppendOctal(std::string& out, std::uint8_t byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    if (text[0] == '\\') {
      shown += "\\\\";
      text.remove_prefix(1);
      continue;
    }
    const std::size_t length = ShownCharacterLength(text);
    if (length == 0) {
      // A C1 control's two bytes are both shown, so the escape names what was there.
      const bool c1 = text.size() >= 2 && static_cast<std::uint8_t>(text[0]) == 0xC2 &&
                      static_cast<std::uint8_t>(text[1]) >= 0x80 &&
                      static_cast<std::uint8_t>(text[1]) <= 0x9F;
      const std::size_t escaped = c1 ? 2 : 1;
      for (std::size_t i = 0; i < escaped; ++i) {
        AppendOctal(shown, static_cast<std::uint8_t>(text[i]));
      }
      text.remove_prefix(escaped);
      continue;
    }
    shown.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return shown;
}

}  // namespace orvesta::frontend
