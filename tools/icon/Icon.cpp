#include "tools/icon/Icon.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "frontend/Renderer.h"
#include "screen/CrunchedScreen.h"
#include "screen/VgaText.h"

namespace orvesta::icon {
namespace {

// The cells of the logo's first letter on the 80x50 player screen (0-based, inclusive).
constexpr int kLetterLeft = 3, kLetterRight = 11, kLetterTop = 36, kLetterBottom = 42;
constexpr int kCellHeight = 8;
// The 720x400 mode has tall pixels: a VGA monitor showed the frame at 4:3, so one pixel was
// (4 / 3) / (720 / 400) as wide as it was high.
constexpr double kPixelAspect = (4.0 / 3.0) / (720.0 / 400.0);
// The share of the icon's side that the letter fills.
constexpr double kLetterShare = 0.84;

// The part of the frame that becomes the icon, in frame pixels.
struct Crop {
  double left, top, width, height;
};

// The player screen's 50-line mode, with only the letter's cells kept: the lines around the
// logo would cut through the icon's margin.
screen::VgaText LetterScreen() {
  screen::VgaText player;
  player.rows = 50;
  player.fontHeight = kCellHeight;
  player.biosRowsMinusOne = 49;
  player.cursorStart = 0x20;  // cursor off
  screen::PaintCrunchedScreen(player, screen::PlayerScreen);
  screen::VgaText letter = player;
  for (int row = 0; row < 50; ++row) {
    for (int column = 0; column < screen::kColumns; ++column) {
      const bool inLetter = row >= kLetterTop && row <= kLetterBottom && column >= kLetterLeft &&
                            column <= kLetterRight;
      letter.CharacterAt(column, row) = inLetter ? player.CharacterAt(column, row) : ' ';
      letter.AttributeAt(column, row) = inLetter ? player.AttributeAt(column, row) : 0x07;
    }
  }
  return letter;
}

// Averages the source pixels that one destination pixel covers, weighted by how much of each it
// covers, so the same code enlarges (256 pixels from under a hundred) and shrinks (16 pixels).
// Pixels outside the frame count as black.
void Resample(const frontend::Frame& frame, const Crop& crop, int size, Image& image) {
  const double stepX = crop.width / size;
  const double stepY = crop.height / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double x0 = crop.left + x * stepX, x1 = x0 + stepX;
      const double y0 = crop.top + y * stepY, y1 = y0 + stepY;
      std::array<double, 3> sum{};
      for (int sy = static_cast<int>(std::floor(y0)); sy < y1; ++sy) {
        const double h = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(std::floor(x0)); sx < x1; ++sx) {
          const double w = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) * h;
          if (sx < 0 || sy < 0 || sx >= frontend::Frame::kWidth || sy >= frontend::Frame::kHeight) {
            continue;
          }
          const frontend::Rgba pixel = frame.Pixel(sx, sy);
          sum[0] += pixel.red * w;
          sum[1] += pixel.green * w;
          sum[2] += pixel.blue * w;
        }
      }
      const double area = stepX * stepY;
      std::uint8_t* out =
          &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                       static_cast<std::size_t>(x)) *
                      4];
      for (int channel = 0; channel < 3; ++channel) {
        out[channel] = static_cast<std::uint8_t>(
            std::clamp(sum[static_cast<std::size_t>(channel)] / area + 0.5, 0.0, 255.0));
      }
      out[3] = 255;
    }
  }
}

// A square (as the monitor showed it) centred on the lit pixels, which the letter fills to
// kLetterShare of its larger side.
Crop LetterCrop(const frontend::Frame& frame) {
  int left = frontend::Frame::kWidth, right = -1, top = frontend::Frame::kHeight, bottom = -1;
  for (int y = 0; y < frontend::Frame::kHeight; ++y) {
    for (int x = 0; x < frontend::Frame::kWidth; ++x) {
      const frontend::Rgba pixel = frame.Pixel(x, y);
      if (pixel.red == 0 && pixel.green == 0 && pixel.blue == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  const double width = right - left + 1, height = bottom - top + 1;
  const double side = std::max(width, height / kPixelAspect) / kLetterShare;
  const double centreX = left + width / 2, centreY = top + height / 2;
  return {centreX - side / 2, centreY - side * kPixelAspect / 2, side, side * kPixelAspect};
}

}  // namespace

Image DrawIcon(int size) {
  Image image{size, size,
              std::vector<std::uint8_t>(static_cast<std::size_t>(size) *
                                        static_cast<std::size_t>(size) * 4)};
  const frontend::Frame frame = frontend::RenderFrame(LetterScreen());
  Resample(frame, LetterCrop(frame), size, image);
  return image;
}

}  // namespace orvesta::icon
