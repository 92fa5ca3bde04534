#pragma once
// What one channel asks of its FM voice for the next tick: the instrument, whether a note
// starts, whether the key is held, the pitch and the level.

#include <array>
#include <cstdint>

namespace orvesta::sound::opl {

// The twelve register bytes of an AdLib instrument as the S3M format stores them.
using Patch = std::array<std::uint8_t, 12>;

// FM channels 0..8 are the chip's melodic channels, 9..13 the drums of its rhythm mode.
inline constexpr int kMelodicChannels = 9;
inline constexpr int kDrumChannels = 5;
inline constexpr int kFmChannels = kMelodicChannels + kDrumChannels;
inline constexpr int kBassDrum = 9;
inline constexpr int kSnare = 10;
inline constexpr int kTom = 11;
inline constexpr int kCymbal = 12;
inline constexpr int kHiHat = 13;

// A panning that sounds on both sides, whatever the panning rule.
inline constexpr int kCentre = 0;

struct FmControl {
  const Patch* patch = nullptr;  // null: the channel has never played an FM note
  bool trigger = false;          // a note starts: the registers loaded, the key pressed afresh
  bool keyOn = false;            // the key is held; released, the note dies away by its envelope
  double frequency = 0.0;        // the note's pitch in Hz; 0 leaves the pitch as it was
  int level = 0;                 // 0..63, every volume applied; 63 plays the patch as it is
  int panning = kCentre;         // -64..64 left to right
};

}  // namespace orvesta::sound::opl
