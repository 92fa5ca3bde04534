#pragma once
// A module rendered by our own player: from the first row, with no lead-in, to the song's
// end, its last tick included (the first tick whose status shows the loop count raised).

#include <string>

#include "sound/s3m/Module.h"
#include "testsupport/RenderedSong.h"

namespace orvesta::testsupport {

// False with error set when the player refuses the module.
bool RenderWithOurPlayer(const sound::s3m::Module& module, RenderedSong& song, std::string& error);

}  // namespace orvesta::testsupport
