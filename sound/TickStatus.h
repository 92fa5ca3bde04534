#pragma once
// The status of one tick as the player queues it: the record the program reads, with what the
// player needs beyond it (panning, notes started, counters).

#include <array>
#include <cstdint>

#include "sound/PlayerStatus.h"

namespace orvesta::sound {

struct TickStatus {
  PlayerStatus status;
  std::array<std::int16_t, kMaxChannels> panning{};
  std::array<bool, kMaxChannels> noteStarted{};
  std::uint64_t rowsPlayed = 0;
  std::uint64_t tick = 0;          // 1 for the first tick played, 0 before it
  std::uint32_t jumpsApplied = 0;  // program jumps taken into account up to this tick
  // The song's last tick: after it the song would start over, and its loop count already
  // says so.
  bool songEnds = false;
};

// Panning of a 0 (left) .. 15 (right) nibble on the -64..64 scale.
std::int16_t PanningOfNibble(int nibble);

}  // namespace orvesta::sound
