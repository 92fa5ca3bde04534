#pragma once
// The program's icon, drawn from its own player screen: the first letter of the big logo,
// rendered by the window's renderer and resampled to a square of any size.

#include <cstdint>
#include <vector>

namespace orvesta::icon {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height pixels, 4 bytes each, rows top to bottom
};

// The icon as a `size` x `size` image.
Image DrawIcon(int size);

}  // namespace orvesta::icon
