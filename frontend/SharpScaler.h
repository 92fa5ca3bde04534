#pragma once
// Scales the 720x400 frame into the window's 4:3 picture in one pass, with sharp cell edges:
// the result is what enlarging by whole factors (nearest neighbour) and then scaling down with
// linear filtering would give, so every source pixel shows whole and only the output pixels on
// a boundary between two of them blend the two. The uneven pixel widths of a plain nearest
// scale never appear. Pure: it writes 0x00RRGGBB pixels into memory the caller owns.

#include <cstdint>
#include <vector>

#include "frontend/Renderer.h"

namespace orvesta::frontend {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class SharpScaler {
 public:
  // The size of the picture to scale into, from frames of `sourceHeight` lines.
  void SetSize(int width, int height, int sourceHeight = Frame::kHeight);
  int SourceHeight() const { return sourceHeight_; }
  int Width() const { return static_cast<int>(columns_.size()); }
  int Height() const { return static_cast<int>(lines_.size()); }

  // The output pixels whose colour depends on the source pixels in `source`.
  PixelRect Reach(const PixelRect& source) const;

  // Writes the output pixels that `source` reaches (as Reach gives them) into `out`, a
  // Width() x Height() picture of 0x00RRGGBB pixels whose rows are `pitch` pixels apart.
  // Returns the rectangle written; nothing for a frame of another height than SetSize's.
  PixelRect Scale(const Frame& frame, const PixelRect& source, std::uint32_t* out, int pitch);

 private:
  // Where an output pixel takes its colour on one axis: source pixel `first`, blended with
  // `second` by `weight` 256ths where it sits on their boundary.
  struct Tap {
    int first = 0;
    int second = 0;
    unsigned weight = 0;
  };
  static std::vector<Tap> Taps(int outputSize, int sourceSize);
  // The first and last output pixel that each source pixel reaches, on one axis.
  static void Reaches(const std::vector<Tap>& taps, int sourceSize, std::vector<int>& first,
                      std::vector<int>& last);
  void ScaleRow(const Frame& frame, int sourceLine, int firstColumn, int endColumn,
                std::vector<std::uint32_t>& row) const;

  int sourceHeight_ = Frame::kHeight;
  std::vector<Tap> columns_;
  std::vector<Tap> lines_;
  std::vector<int> firstColumnReached_, lastColumnReached_;
  std::vector<int> firstLineReached_, lastLineReached_;
  std::vector<std::uint32_t> upper_, lower_;  // one source line scaled across, two for blends
};

}  // namespace orvesta::frontend
