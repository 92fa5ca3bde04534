/*
 * Writes ten blanks over each of the four credit lines, rows 45 to 48 from column 2, so the frame
 * beside them is left alone.
 */
#include "display/MusicCredit.h"

#include <string>

#include "display/PlayerScreenFields.h"

namespace orvesta::display {

void ClearMusicCredit(screen::TextLayer& text) {
  const ScreenField& box = field::kMusicCredit;
  const std::string blank(static_cast<std::size_t>(box.width), ' ');
  text.SetTextColour(box.colour);
  for (int line = 0; line < kMusicCreditLines; ++line) {
    text.SetCursor(box.column, box.row + line);
    text.WriteText(blank);
  }
}

}  // namespace orvesta::display
