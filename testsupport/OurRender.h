#pragma once
// A module rendered by our own player the way `--render` plays it: from the first row, with
// no lead-in, to the tick before the song's loop count first reaches 1.

#include <string>

#include "sound/Module.h"
#include "testsupport/RenderedSong.h"

namespace orvesta::testsupport {

// False with error set when the player refuses the module.
bool RenderWithOurPlayer(const sound::Module& module, RenderedSong& song, std::string& error);

}  // namespace orvesta::testsupport
