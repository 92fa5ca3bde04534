#pragma once
// The six visible lines of the song's comment in the lower left field of the player screen.

#include <span>
#include <string>

#include "screen/TextLayer.h"

namespace orvesta::display {

inline constexpr int kCommentVisibleLines = 6;

// lines: the comment's lines (exactly its line count, at least 6), each 38 characters.
// Shows lines commentOffset + 1 to commentOffset + 6. `lowerBy`: the rows the channel table
// above has grown by.
void DrawCommentLines(screen::TextLayer& text, std::span<const std::string> lines,
                      int commentOffset, int lowerBy = 0);

}  // namespace orvesta::display
