/*
 * Reduces 16-bit stereo to short-window levels in dB and finds the time shift at which two renders
 * agree in the most windows. Samples are read once into block powers, and each trial shift only
 * adds those blocks up again. Compare judges two envelopes at one alignment and needs them equally
 * long, which CompareLoudness sees to before it tries the shifts.
 */
#include "testsupport/Loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvesta::testsupport {
namespace {

// One sample at magnitude 32768; a window of 16384 on both channels is then about -6 dB.
constexpr double kFullScalePower = 32768.0 * 32768.0;
constexpr double kNothingDb = -200.0;  // the level of digital silence, for a finite logarithm

// Power of both channels summed over each block of kShiftBlockFrames frames.
std::vector<double> BlockPowers(std::span<const std::int16_t> stereo) {
  const std::size_t frames = stereo.size() / 2;
  // Rounded up to keep a partial last block: 45 frames make 3 blocks, the last with the power of
  // one frame.
  std::vector<double> blocks((frames + kShiftBlockFrames - 1) / kShiftBlockFrames, 0.0);
  for (std::size_t f = 0; f < frames; ++f) {
    // Squared as double: two full-scale squares add up to 2^31, one more than a 32-bit int holds.
    const double left = stereo[2 * f];
    const double right = stereo[2 * f + 1];
    blocks[f / kShiftBlockFrames] += left * left + right * right;
  }
  return blocks;
}

double Db(double power) {
  // Divides by the full window even when blocks are missing, so a half-filled window reads 3 dB
  // lower.
  const double mean = power / (2.0 * kWindowFrames * kFullScalePower);
  return mean > 0 ? 10.0 * std::log10(mean) : kNothingDb;
}

// Window w starts at block w * kBlocksPerWindow + shift; blocks outside the render are silent.
std::vector<double> Envelope(const std::vector<double>& blocks, int shiftBlocks, int windows) {
  std::vector<double> levels(static_cast<std::size_t>(windows));
  const auto count = static_cast<long>(blocks.size());
  for (int w = 0; w < windows; ++w) {
    double power = 0;
    const long first = long{w} * kBlocksPerWindow + shiftBlocks;
    // With shift -3, window 0 covers blocks -3 to 6 and adds up 0 to 6; a window wholly outside
    // adds nothing.
    for (long b = std::max(first, 0L); b < std::min(first + kBlocksPerWindow, count); ++b) {
      power += blocks[static_cast<std::size_t>(b)];
    }
    levels[static_cast<std::size_t>(w)] = Db(power);
  }
  return levels;
}

int WindowCount(std::size_t blocks) {
  return static_cast<int>((blocks + kBlocksPerWindow - 1) / kBlocksPerWindow);
}

LoudnessComparison Compare(const std::vector<double>& ours, const std::vector<double>& theirs) {
  LoudnessComparison result;
  result.windows = static_cast<int>(ours.size());
  result.differenceDb.resize(ours.size());
  std::vector<double> offsets;
  for (int w = 0; w < result.windows; ++w) {
    // Clamped first, so -200 against -65 agrees with a difference of 0.
    const double a = std::max(ours[static_cast<std::size_t>(w)], kSilenceFloorDb);
    const double b = std::max(theirs[static_cast<std::size_t>(w)], kSilenceFloorDb);
    result.differenceDb[static_cast<std::size_t>(w)] = static_cast<float>(a - b);
    if (std::abs(a - b) <= kAgreementDb) {
      ++result.agreeing;
    } else if (result.firstDisagreement < 0) {
      result.firstDisagreement = w;
    }
    const bool silentVsLoud =
        (a <= kSilenceFloorDb && b > kLoudDb) || (b <= kSilenceFloorDb && a > kLoudDb);
    if (silentVsLoud) {
      ++result.silentVsLoud;
      if (result.firstSilentVsLoud < 0) result.firstSilentVsLoud = w;
    }
    if (a > kSilenceFloorDb + 20 && b > kSilenceFloorDb + 20 &&
        std::abs(a - b) < kLevelOffsetRangeDb) {
      offsets.push_back(a - b);
    }
  }
  if (!offsets.empty()) {
    // With an even count this is the upper middle: the third smallest of four.
    const auto middle = offsets.begin() + static_cast<std::ptrdiff_t>(offsets.size() / 2);
    std::nth_element(offsets.begin(), middle, offsets.end());
    result.levelOffsetDb = *middle;
  }
  return result;
}

}  // namespace

std::vector<double> LoudnessEnvelope(std::span<const std::int16_t> stereo) {
  const std::vector<double> blocks = BlockPowers(stereo);
  return Envelope(blocks, 0, WindowCount(blocks.size()));
}

LoudnessComparison CompareLoudness(std::span<const std::int16_t> ours,
                                   std::span<const std::int16_t> theirs, int maxShiftFrames) {
  const std::vector<double> theirBlocks = BlockPowers(theirs);
  return CompareLoudness(ours, Envelope(theirBlocks, 0, WindowCount(theirBlocks.size())),
                         maxShiftFrames);
}

LoudnessComparison CompareLoudness(std::span<const std::int16_t> ours,
                                   const std::vector<double>& theirEnvelope, int maxShiftFrames) {
  const std::vector<double> ourBlocks = BlockPowers(ours);
  const int windows =
      std::max(WindowCount(ourBlocks.size()), static_cast<int>(theirEnvelope.size()));
  // Past its end the shorter render is silence.
  std::vector<double> theirLevels = theirEnvelope;
  theirLevels.resize(static_cast<std::size_t>(windows), kNothingDb);
  // Whole blocks only: 441 frames give 20 blocks, so 41 shifts from -440 to +440 frames are tried.
  const int maxShift = maxShiftFrames / kShiftBlockFrames;
  LoudnessComparison best;
  bool any = false;
  for (int step = 0; step <= 2 * maxShift; ++step) {
    // 0, -1, +1, -2, +2 ...: among equal results the smallest shift comes first.
    const int shift = (step % 2 == 0 ? 1 : -1) * ((step + 1) / 2);
    // Our render taken as `shift` blocks late: window w of ours starts that much later.
    LoudnessComparison tried = Compare(Envelope(ourBlocks, shift, windows), theirLevels);
    tried.shiftFrames = shift * kShiftBlockFrames;
    // Strictly more, or a later and larger shift would replace an equal one. The flag lets the
    // first trial in even when no window agrees, so that best holds its windows and differences.
    if (!any || tried.agreeing > best.agreeing) {
      best = tried;
      any = true;
    }
  }
  return best;
}

}  // namespace orvesta::testsupport
