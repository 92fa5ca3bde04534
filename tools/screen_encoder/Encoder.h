#pragma once
// Turns a screen source into the disk's run-length image format and into the C++ source that
// holds the image as a constant.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/screen_encoder/ScreenSource.h"

namespace orvesta::tools {

// Blue on black first, then every row as exactly 80 cells followed by a next-line code. Equal
// neighbours become runs, a colour code appears only where the colour changes, and characters
// below 20h always go through the character-run code (they cannot be literals).
std::vector<std::uint8_t> EncodeCrunched(const ScreenSource& source);

// A translation unit defining orvesta::screen::<name> over the bytes.
std::string ImageDefinition(std::string_view name, std::string_view origin,
                            const std::vector<std::uint8_t>& bytes);

}  // namespace orvesta::tools
