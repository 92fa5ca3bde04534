// The icon: the logo's letter, centred and in its colours, at the sizes the theme needs.

#include <gtest/gtest.h>

#include <string>

#include "tools/icon/Icon.h"

namespace orvesta::icon {
namespace {

struct Lit {
  int left, right, top, bottom, count;
};

Lit LitPixels(const Image& image) {
  Lit lit{image.width, -1, image.height, -1, 0};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* pixel = &image.rgba[static_cast<std::size_t>(y * image.width + x) * 4];
      if (pixel[0] + pixel[1] + pixel[2] < 48) continue;
      // The letter is magenta: red and blue, little green.
      EXPECT_LT(pixel[1], pixel[0]) << x << "," << y;
      EXPECT_LT(pixel[1], pixel[2]) << x << "," << y;
      lit = {std::min(lit.left, x), std::max(lit.right, x), std::min(lit.top, y),
             std::max(lit.bottom, y), lit.count + 1};
    }
  }
  return lit;
}

class IconTest : public ::testing::TestWithParam<int> {};

TEST_P(IconTest, TheLetterIsCentredWithAMargin) {
  const int size = GetParam();
  const Image image = DrawIcon(size);
  ASSERT_EQ(image.width, size);
  ASSERT_EQ(image.height, size);
  ASSERT_EQ(image.rgba.size(), static_cast<std::size_t>(size * size * 4));
  for (std::size_t at = 3; at < image.rgba.size(); at += 4) ASSERT_EQ(image.rgba[at], 255);

  const Lit lit = LitPixels(image);
  ASSERT_GT(lit.count, size / 2);
  // Not touching the edges, and as far from the left as from the right (within a pixel or so).
  EXPECT_GT(lit.left, 0);
  EXPECT_GT(lit.top, 0);
  EXPECT_LT(lit.right, size - 1);
  EXPECT_LT(lit.bottom, size - 1);
  const int slack = 1 + size / 32;
  EXPECT_NEAR(lit.left, size - 1 - lit.right, slack);
  EXPECT_NEAR(lit.top, size - 1 - lit.bottom, slack);
  // A hollow letter: its middle is black.
  const std::uint8_t* middle =
      &image.rgba[static_cast<std::size_t>((size / 2) * size + size / 2) * 4];
  EXPECT_LT(middle[0] + middle[1] + middle[2], 48);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconTest, ::testing::Values(16, 48, 256),
                         [](const ::testing::TestParamInfo<int>& size) {
                           return std::to_string(size.param) + "px";
                         });

}  // namespace
}  // namespace orvesta::icon
