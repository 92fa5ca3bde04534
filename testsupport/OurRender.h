#pragma once
// A module rendered by our own player: from the first row, with no lead-in, to the song's
// end, its last tick included (the first tick whose status shows the loop count raised).

#include <string>

#include "sound/opl/Chip.h"
#include "sound/s3m/Module.h"
#include "sound/st3/Writer.h"
#include "testsupport/RenderedSong.h"

namespace orvesta::testsupport {

// False with error set when the player refuses the module.
// `emulator`: the FM chip's, for the comparison of the emulators.
bool RenderWithOurPlayer(const sound::s3m::Module& module, RenderedSong& song, std::string& error,
                         sound::st3::RuleChoice rules = sound::st3::RuleChoice::kAsWritten,
                         sound::opl::Emulator emulator = sound::opl::kDefaultEmulator);

}  // namespace orvesta::testsupport
