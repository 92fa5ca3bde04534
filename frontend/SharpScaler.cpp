/*
 * Scales a frame to any output size as if each pixel were first enlarged by a whole factor and the
 * result then sampled linearly, so blending stays at the pixel borders. SetSize works out, for
 * each output column and line, which source pixels it mixes, and the reverse tables of which
 * outputs a source pixel touches. Scale uses the reverse tables to redraw only what a changed
 * source rectangle affects. SetSize must therefore come first, with the height of the frames that
 * follow.
 */
#include "frontend/SharpScaler.h"

#include <algorithm>
#include <cmath>

namespace orvesta::frontend {
namespace {

// Packs the pixel as 0x00RRGGBB; the frame's alpha is dropped.
std::uint32_t PixelAt(const Frame& frame, int x, int y) {
  const std::uint8_t* pixel =
      frame.rgba.data() +
      (static_cast<std::size_t>(y) * Frame::kWidth + static_cast<std::size_t>(x)) * 4;
  return (std::uint32_t{pixel[0]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[2];
}

// `weight` is the share of `b` in 256ths, and the 128 rounds to nearest: 0 and 255 at weight 128
// give (32640 + 128) >> 8 = 128.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, unsigned weight) {
  if (weight == 0) return a;
  const auto channel = [&](int shift) {
    const unsigned from = (a >> shift) & 0xFF;
    const unsigned to = (b >> shift) & 0xFF;
    return ((from * (256 - weight) + to * weight + 128) >> 8) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

}  // namespace

// For 720 to 1080 the factor is 2 and the enlarged width 1440. Outputs 0, 1 and 2 sample at 0.17,
// 1.5 and 2.83, which gives source 0 alone, sources 0 and 1 at weight 128, then source 1 alone.
// `sourceSize` must be above zero, as it is a divisor.
std::vector<SharpScaler::Tap> SharpScaler::Taps(int outputSize, int sourceSize) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(outputSize, 0)));
  if (outputSize <= 0) return taps;
  // The whole factor that first makes the source at least as large as the output.
  const int factor = std::max(1, (outputSize + sourceSize - 1) / sourceSize);
  const int enlarged = factor * sourceSize;
  for (int out = 0; out < outputSize; ++out) {
    // The centre of the output pixel in the enlarged picture, as linear filtering samples it.
    const double at = std::max(0.0, (out + 0.5) * enlarged / outputSize - 0.5);
    const int below = std::min(static_cast<int>(at), enlarged - 1);
    const int above = std::min(below + 1, enlarged - 1);
    Tap& tap = taps[static_cast<std::size_t>(out)];
    tap.first = below / factor;
    tap.second = above / factor;
    const auto weight = static_cast<unsigned>(std::lround((at - below) * 256));
    if (tap.first == tap.second || weight == 0) {
      tap.second = tap.first;
    } else if (weight >= 256) {
      // A fraction just below 1 can round up to 256, which means the second pixel alone.
      tap.first = tap.second;
    } else {
      tap.weight = weight;
    }
  }
  return taps;
}

void SharpScaler::Reaches(const std::vector<Tap>& taps, int sourceSize, std::vector<int>& first,
                          std::vector<int>& last) {
  // A source pixel that no output samples keeps first = taps.size() and last = -1, values that the
  // min and max in Reach pass over. Going from 720 to 240, for example, only the middle one of
  // each three pixels is sampled.
  first.assign(static_cast<std::size_t>(sourceSize), static_cast<int>(taps.size()));
  last.assign(static_cast<std::size_t>(sourceSize), -1);
  for (int out = 0; out < static_cast<int>(taps.size()); ++out) {
    for (int source :
         {taps[static_cast<std::size_t>(out)].first, taps[static_cast<std::size_t>(out)].second}) {
      auto& low = first[static_cast<std::size_t>(source)];
      auto& high = last[static_cast<std::size_t>(source)];
      low = std::min(low, out);
      high = std::max(high, out);
    }
  }
}

void SharpScaler::SetSize(int width, int height, int sourceHeight) {
  if (width == Width() && height == Height() && sourceHeight == sourceHeight_) return;
  sourceHeight_ = sourceHeight;
  columns_ = Taps(width, Frame::kWidth);
  lines_ = Taps(height, sourceHeight_);
  Reaches(columns_, Frame::kWidth, firstColumnReached_, lastColumnReached_);
  Reaches(lines_, sourceHeight_, firstLineReached_, lastLineReached_);
  upper_.assign(static_cast<std::size_t>(std::max(width, 0)), 0);
  lower_.assign(static_cast<std::size_t>(std::max(width, 0)), 0);
}

// Maps a source rectangle to the output rectangle that depends on it. In the 720 to 1080 case
// source column 1 touches output columns 1 and 2, so the blended border is included.
PixelRect SharpScaler::Reach(const PixelRect& source) const {
  const int x0 = std::clamp(source.x, 0, Frame::kWidth);
  const int x1 = std::clamp(source.x + source.width, 0, Frame::kWidth);
  const int y0 = std::clamp(source.y, 0, sourceHeight_);
  const int y1 = std::clamp(source.y + source.height, 0, sourceHeight_);
  if (x0 >= x1 || y0 >= y1 || Width() == 0 || Height() == 0) return {};
  // A source pixel's reach can be empty when the output is smaller than the source; the
  // neighbours' reaches bound it then.
  int left = Width(), right = -1, top = Height(), bottom = -1;
  for (int x = x0; x < x1; ++x) {
    left = std::min(left, firstColumnReached_[static_cast<std::size_t>(x)]);
    right = std::max(right, lastColumnReached_[static_cast<std::size_t>(x)]);
  }
  for (int y = y0; y < y1; ++y) {
    top = std::min(top, firstLineReached_[static_cast<std::size_t>(y)]);
    bottom = std::max(bottom, lastLineReached_[static_cast<std::size_t>(y)]);
  }
  if (right < left || bottom < top) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

void SharpScaler::ScaleRow(const Frame& frame, int sourceLine, int firstColumn, int endColumn,
                           std::vector<std::uint32_t>& row) const {
  for (int x = firstColumn; x < endColumn; ++x) {
    const Tap& tap = columns_[static_cast<std::size_t>(x)];
    const std::uint32_t pixel = PixelAt(frame, tap.first, sourceLine);
    row[static_cast<std::size_t>(x)] =
        tap.weight == 0 ? pixel : Blend(pixel, PixelAt(frame, tap.second, sourceLine), tap.weight);
  }
}

// `out` is the top left of the whole output, not of the changed part, and `pitch` counts 32-bit
// pixels. The rectangle returned is the part written.
PixelRect SharpScaler::Scale(const Frame& frame, const PixelRect& source, std::uint32_t* out,
                             int pitch) {
  // The line tables were built for sourceHeight_, and another height would not match them.
  if (frame.height != sourceHeight_) return {};
  const PixelRect reach = Reach(source);
  const int endColumn = reach.x + reach.width;
  // Output lines from the same source lines share the scaling across; it is done once.
  int upperLine = -1, lowerLine = -1;
  for (int y = reach.y; y < reach.y + reach.height; ++y) {
    const Tap& tap = lines_[static_cast<std::size_t>(y)];
    if (tap.first != upperLine) {
      if (tap.first == lowerLine) {
        std::swap(upper_, lower_);
        std::swap(upperLine, lowerLine);
      } else {
        ScaleRow(frame, tap.first, reach.x, endColumn, upper_);
        upperLine = tap.first;
      }
    }
    if (tap.weight != 0 && tap.second != lowerLine) {
      ScaleRow(frame, tap.second, reach.x, endColumn, lower_);
      lowerLine = tap.second;
    }
    std::uint32_t* line = out + static_cast<std::ptrdiff_t>(y) * pitch;
    if (tap.weight == 0) {
      std::copy(upper_.begin() + reach.x, upper_.begin() + endColumn, line + reach.x);
    } else {
      for (int x = reach.x; x < endColumn; ++x) {
        line[x] = Blend(upper_[static_cast<std::size_t>(x)], lower_[static_cast<std::size_t>(x)],
                        tap.weight);
      }
    }
  }
  return reach;
}

}  // namespace orvesta::frontend
