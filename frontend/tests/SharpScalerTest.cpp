// The one-pass sharp scale against the two passes it stands for (enlarge by whole factors with
// nearest neighbour, then sample linearly), and a partial rescale against a full one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "frontend/SharpScaler.h"

namespace orvesta::frontend {
namespace {

// Cells of nine by sixteen pixels in assorted colours, with a lit pixel here and there, as
// text looks: wide areas of one colour and single-pixel strokes.
Frame TextLikeFrame(std::uint32_t seed) {
  Frame frame;
  for (int y = 0; y < Frame::kHeight; ++y) {
    for (int x = 0; x < Frame::kWidth; ++x) {
      std::uint32_t value = static_cast<std::uint32_t>((x / 9) * 31 + (y / 16) * 17) + seed;
      if ((x * 7 + y * 3) % 11 == 0) value = ~value;
      const std::size_t at =
          (static_cast<std::size_t>(y) * Frame::kWidth + static_cast<std::size_t>(x)) * 4;
      frame.rgba[at] = static_cast<std::uint8_t>(value * 37);
      frame.rgba[at + 1] = static_cast<std::uint8_t>(value * 91);
      frame.rgba[at + 2] = static_cast<std::uint8_t>(value * 53);
    }
  }
  return frame;
}

// The two passes, in floating point: where the output pixel's centre falls in the enlarged
// picture, and the linear blend of the two enlarged pixels around it on each axis.
double Reference(const Frame& frame, int width, int height, int x, int y, int channel) {
  const auto sample = [](int out, int outSize, int sourceSize, int& a, int& b, double& f) {
    const int factor = std::max(1, (outSize + sourceSize - 1) / sourceSize);
    const int enlarged = factor * sourceSize;
    const double at = std::max(0.0, (out + 0.5) * enlarged / outSize - 0.5);
    const int below = std::min(static_cast<int>(at), enlarged - 1);
    a = below / factor;
    b = std::min(below + 1, enlarged - 1) / factor;
    f = at - below;
  };
  int x0, x1, y0, y1;
  double fx, fy;
  sample(x, width, Frame::kWidth, x0, x1, fx);
  sample(y, height, Frame::kHeight, y0, y1, fy);
  const auto value = [&](int sx, int sy) {
    return static_cast<double>(
        frame.rgba[(static_cast<std::size_t>(sy) * Frame::kWidth + static_cast<std::size_t>(sx)) *
                       4 +
                   static_cast<std::size_t>(channel)]);
  };
  const double top = value(x0, y0) * (1 - fx) + value(x1, y0) * fx;
  const double bottom = value(x0, y1) * (1 - fx) + value(x1, y1) * fx;
  return top * (1 - fy) + bottom * fy;
}

struct Size {
  int width, height;
};

// Test output names the size instead of dumping its bytes.
void PrintTo(const Size& size, std::ostream* os) {
  *os << size.width << "x" << size.height;
}

class SharpScalerTest : public testing::TestWithParam<Size> {};

TEST_P(SharpScalerTest, OnePassGivesWhatTheTwoPassesGive) {
  const auto [width, height] = GetParam();
  const Frame frame = TextLikeFrame(1);
  SharpScaler scaler;
  scaler.SetSize(width, height);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0xDEADBEEF);
  const PixelRect written =
      scaler.Scale(frame, {0, 0, Frame::kWidth, Frame::kHeight}, out.data(), width);
  EXPECT_EQ(written, (PixelRect{0, 0, width, height}));
  int worst = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = out[static_cast<std::size_t>(y) * width + x];
      for (int channel = 0; channel < 3; ++channel) {
        const int got = static_cast<int>((pixel >> (16 - 8 * channel)) & 0xFF);
        const double want = Reference(frame, width, height, x, y, channel);
        worst = std::max(worst, static_cast<int>(std::ceil(std::abs(got - want))));
      }
    }
  }
  // Weights in 256ths, applied one axis after the other: off by two at most.
  EXPECT_LE(worst, 2);
}

TEST_P(SharpScalerTest, RescalingWhatChangedMatchesRescalingEverything) {
  const auto [width, height] = GetParam();
  Frame frame = TextLikeFrame(1);
  SharpScaler scaler;
  scaler.SetSize(width, height);
  std::vector<std::uint32_t> partial(static_cast<std::size_t>(width) * height);
  scaler.Scale(frame, {0, 0, Frame::kWidth, Frame::kHeight}, partial.data(), width);

  // Three cells of row 10 and the last cell of the frame change.
  const Frame changed = TextLikeFrame(99);
  const PixelRect cells[] = {{9 * 20, 16 * 10, 27, 16}, {9 * 79, 16 * 24, 9, 16}};
  for (const PixelRect& cell : cells) {
    for (int y = cell.y; y < cell.y + cell.height; ++y) {
      for (int x = cell.x; x < cell.x + cell.width; ++x) {
        const std::size_t at =
            (static_cast<std::size_t>(y) * Frame::kWidth + static_cast<std::size_t>(x)) * 4;
        std::copy_n(changed.rgba.begin() + static_cast<std::ptrdiff_t>(at), 4,
                    frame.rgba.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
    scaler.Scale(frame, cell, partial.data(), width);
  }
  std::vector<std::uint32_t> full(partial.size());
  scaler.Scale(frame, {0, 0, Frame::kWidth, Frame::kHeight}, full.data(), width);
  EXPECT_EQ(partial, full);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SharpScalerTest,
                         testing::Values(Size{720, 400}, Size{960, 720}, Size{1440, 1080},
                                         Size{533, 400}, Size{320, 240}),
                         [](const testing::TestParamInfo<Size>& size) {
                           return std::to_string(size.param.width) + "x" +
                                  std::to_string(size.param.height);
                         });

}  // namespace
}  // namespace orvesta::frontend
