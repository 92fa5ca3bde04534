#pragma once
// orvesta-modinfo --status FILE: plays the module on a hand-advanced device and prints the
// whole status of every tick as one JSON line, until the song first returns to its start.

#include <filesystem>
#include <ostream>
#include <string>

#include "sound/PlayerStatus.h"

namespace orvesta::tools {

// One tick's line: the status fields, then each channel with its panning.
std::string PlayerStatusJson(const sound::PlayerStatus& status,
                             const std::array<std::int16_t, sound::kMaxChannels>& panning);

// Returns 0, or 1 (with "MIDAS Error: ..." on err) when the module does not load. A song that
// has not come back to its start after `longestMinutes` of song time is cut there, with a
// note on err.
int DumpStatus(const std::filesystem::path& file, std::ostream& out, std::ostream& err,
               int longestMinutes = 30);

}  // namespace orvesta::tools
