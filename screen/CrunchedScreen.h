#pragma once
// Full-screen text images in the run-length form the disk stores them in, and the decoder
// that paints one into text memory.

#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/VgaText.h"

namespace orvesta::screen {

struct CrunchedScreen {
  std::span<const std::uint8_t> bytes;
};

// Decodes the image into text memory from the top-left cell. Writes stop at the end of the
// 32 KiB; an image that ends inside a code's arguments stops there.
void PaintCrunchedScreen(VgaText& vga, CrunchedScreen image);

// The two images of the disk, encoded at build time from their readable sources.
extern const CrunchedScreen MenuScreen;    // 80x25
extern const CrunchedScreen PlayerScreen;  // 80x50

}  // namespace orvesta::screen
