#pragma once
// SDL keyboard events as the keys the PC BIOS would buffer. Characters come only from text
// input and the keys without a character only from key-down, so one press never gives both.

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "screen/VgaText.h"

namespace orvesta::frontend {

// What one key-down means to the window.
struct KeyDownAction {
  std::optional<screen::Key> key;  // a key for the keyboard buffer
  bool requestBreak = false;       // Ctrl-C or Ctrl-Break
  bool toggleFullScreen = false;   // Alt+Enter
  // The press may also arrive as text (Ctrl or Alt with a letter on some systems); that text
  // is not a character the user typed for the program.
  bool swallowText = false;
};

KeyDownAction DecodeKeyDown(const SDL_KeyboardEvent& event);

// The characters of a text-input event in code page 437; characters the code page lacks and
// control characters (those keys come through key-down) are dropped.
std::vector<std::uint8_t> DecodeTextInput(std::string_view utf8);

}  // namespace orvesta::frontend
