#pragma once
// Loudness envelopes of two renders of one song and how closely they agree: the level in dB
// of every 5 ms window of the stereo signal (both channels' power together), compared window
// by window after the best small time shift between the two.

#include <cstdint>
#include <span>
#include <vector>

#include "sound/OutputFormat.h"

namespace orvesta::testsupport {

// 220 frames: 4.99 ms at 44100 Hz, a whole number of the 22-frame blocks the shift moves by.
inline constexpr int kShiftBlockFrames = 22;
inline constexpr int kBlocksPerWindow = 10;
inline constexpr int kWindowFrames = kShiftBlockFrames * kBlocksPerWindow;

// Below this both renders count as silent, whatever their difference.
inline constexpr double kSilenceFloorDb = -60.0;
// A window this loud where the other render is below the floor is a note one render lacks.
inline constexpr double kLoudDb = -30.0;
inline constexpr double kAgreementDb = 3.0;
// Levels more than this apart are off the scale of the level offset (a missing note, not a
// different level).
inline constexpr double kLevelOffsetRangeDb = 12.0;

struct LoudnessComparison {
  int windows = 0;       // over the longer render; the shorter one counts as silence past its end
  int agreeing = 0;      // within kAgreementDb, or both below the floor
  int silentVsLoud = 0;  // one below the floor, the other above kLoudDb
  int shiftFrames = 0;   // ours lags theirs by this many frames (negative: leads)
  int firstDisagreement = -1;  // window index, -1 when all agree
  int firstSilentVsLoud = -1;  // window index, -1 when none
  double levelOffsetDb = 0;    // median of ours minus theirs where both are well above the floor
  // Ours minus theirs in each window, both held at the floor at least.
  std::vector<float> differenceDb;
  double FractionAgreeing() const { return windows == 0 ? 1.0 : double(agreeing) / windows; }
};

// Level in dBFS (a full-scale square wave on both channels is 0) of each window of
// interleaved stereo samples.
std::vector<double> LoudnessEnvelope(std::span<const std::int16_t> stereo);

// Tries every shift of ours within ±maxShiftFrames in kShiftBlockFrames steps and keeps the
// one with the most agreeing windows (the smallest shift among equals).
LoudnessComparison CompareLoudness(std::span<const std::int16_t> ours,
                                   std::span<const std::int16_t> theirs, int maxShiftFrames = 441);
// The same against a reference kept only as its envelope (test data from a reference player
// that is not linked, one level a window).
LoudnessComparison CompareLoudness(std::span<const std::int16_t> ours,
                                   const std::vector<double>& theirLevels,
                                   int maxShiftFrames = 441);

inline double WindowSeconds(int window) {
  return window * double(kWindowFrames) / sound::kSampleRate;
}

}  // namespace orvesta::testsupport
