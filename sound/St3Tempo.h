#pragma once
// Scream Tracker 3 ignores tempos of 32 and below: a start tempo that low plays at 125, and a
// T command with such a parameter changes nothing. libxmp would play them (or read them as
// tempo slides), so the copy of the file handed to libxmp has them taken out first, and the
// tempo heard is the one the status reports.

#include <cstdint>
#include <vector>

#include "sound/Module.h"

namespace orvesta::sound {

// The module's file with a start tempo of 32 or less set to 125 and every T command of 32 or
// less made an empty command. The places come from our reader, which has checked them.
std::vector<std::uint8_t> WithSt3Tempos(const Module& module);

}  // namespace orvesta::sound
