#pragma once
// The SDL2 window front end: the rendered screen in a resizable 4:3 window, keys from the
// keyboard as the PC BIOS delivers them.

#include <memory>
#include <string>

#include "screen/FrontEnd.h"

namespace orvesta::frontend {

// Opens SDL's video and prepares a window, which stays hidden until the first frame is
// presented, so a program that ends before showing anything never flashes a window up.
// Returns null and the reason in `whyNot` when no display can be opened.
std::unique_ptr<screen::FrontEnd> OpenWindowFrontEnd(std::string& whyNot);

}  // namespace orvesta::frontend
