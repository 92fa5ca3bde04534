#include "screen/CrunchedScreen.h"

namespace orvesta::screen {

namespace {

// Decoder state of one call; nothing survives it.
struct Painter {
  VgaText& vga;
  std::uint8_t attribute = 0;
  std::size_t lineStart = 0;  // cell index of the current line's first cell
  std::size_t position = 0;   // cell index of the next write

  void Write(std::uint8_t character, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++position) {
      // An image too long for the page loses its surplus rather than reach past the memory.
      if (position >= kTextMemoryCells) continue;
      vga.textMemory[position * 2] = character;
      vga.textMemory[position * 2 + 1] = attribute;
    }
  }
};

}  // namespace

void PaintCrunchedScreen(VgaText& vga, CrunchedScreen image) {
  Painter painter{vga};
  const auto bytes = image.bytes;
  std::size_t next = 0;
  // Every code needs its arguments in the image; one cut short ends the painting there.
  auto argumentsLeft = [&](std::size_t count) { return bytes.size() - next >= count; };
  while (next < bytes.size()) {
    const std::uint8_t code = bytes[next++];
    if (code == 0x1B) {
      painter.attribute ^= 0x80;
    } else if (code < 0x10) {
      painter.attribute = static_cast<std::uint8_t>((painter.attribute & 0x70) | code);
    } else if (code == 0x18) {
      painter.lineStart += kColumns;
      painter.position = painter.lineStart;
    } else if (code <= 0x17) {
      painter.attribute =
          static_cast<std::uint8_t>((painter.attribute & 0x8F) | ((code - 0x10) << 4));
    } else if (code == 0x19) {
      if (!argumentsLeft(1)) return;
      painter.Write(' ', std::size_t{bytes[next++]} + 1);
    } else if (code == 0x1A) {
      if (!argumentsLeft(2)) return;
      const std::size_t count = std::size_t{bytes[next]} + 1;
      const std::uint8_t character = bytes[next + 1];
      next += 2;
      painter.Write(character, count);
    } else {
      painter.Write(code, 1);
    }
  }
}

}  // namespace orvesta::screen
