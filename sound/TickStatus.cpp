#include "sound/TickStatus.h"

#include <algorithm>

namespace orvesta::sound {

std::int16_t PanningOfNibble(int nibble) {
  return static_cast<std::int16_t>((std::clamp(nibble, 0, 15) * 128 + 7) / 15 - 64);
}

std::int16_t InitialPanning(const s3m::Module& module, int channel) {
  const std::uint8_t setting = module.channelSettings.at(channel);
  if (setting == s3m::kChannelUnused || (setting & s3m::kChannelDisabled) != 0) {
    return 0;
  }
  const std::uint8_t defaultPanning = module.defaultPanning.at(channel);
  if (module.hasDefaultPanning && (defaultPanning & s3m::kDefaultPanningValid) != 0) {
    return PanningOfNibble(defaultPanning & 0x0F);
  }
  if (setting < 8) {
    return -64;
  }
  return setting < 16 ? 64 : 0;  // the AdLib channels sit in the middle
}

}  // namespace orvesta::sound
