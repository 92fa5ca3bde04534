#pragma once
// The lines the program ends with and the way out after a failing sound-system operation.

#include <string_view>

#include "screen/TextLayer.h"
#include "sound/SoundSystem.h"

namespace orvesta::driver {

// A line the program ends with: written at the cursor with a line end, and handed to the front
// end so that it stays visible after the program has gone.
void WriteConsoleLine(screen::TextLayer& text, std::string_view line, bool isError);

// Closes the sound system, switches to plain 80x25 text, writes "MIDAS Error: " and the
// error's message (or the closing failure's) and ends the program with exit status 1.
[[noreturn]] void SoundErrorExit(screen::TextLayer& text, sound::SoundSystem& sound,
                                 sound::SoundError error);

}  // namespace orvesta::driver
