/*
 * Draws a window of the song's comment character by character, so that each blank can become a
 * dot.
 */
#include "display/CommentPanel.h"

#include <cstddef>
#include <string_view>

#include "display/Formatting.h"
#include "display/PlayerScreenFields.h"

namespace orvesta::display {

void DrawCommentLines(screen::TextLayer& text, std::span<const std::string> lines,
                      int commentOffset, int lowerBy) {
  text.SetTextColour(field::kComment.colour);
  for (int j = 0; j < kCommentVisibleLines; ++j) {
    const int index = commentOffset + j;
    // A line outside the comment is skipped, and its cells keep what they showed before.
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) continue;
    text.SetCursor(field::kComment.column, field::kComment.row + lowerBy + j);
    for (char c : lines[static_cast<std::size_t>(index)]) {
      if (c == ' ') {
        // WriteDot leaves the colour white, the field's own, so following letters need no reset.
        WriteDot(text);
      } else {
        text.WriteText(std::string_view(&c, 1));
      }
    }
  }
}

}  // namespace orvesta::display
