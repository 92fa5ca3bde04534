/*
 * Converts a pan nibble to signed panning.
 */
#include "sound/TickStatus.h"

#include <algorithm>

namespace orvesta::sound {

std::int16_t PanningOfNibble(int nibble) {
  // Adding 7 rounds to nearest: 7 gives 903 / 15 = 60, so -4.
  return static_cast<std::int16_t>((std::clamp(nibble, 0, 15) * 128 + 7) / 15 - 64);
}

}  // namespace orvesta::sound
