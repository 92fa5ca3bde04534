/*
 * Overwrites the credit box and the composer banner with blanks, then centres the song's trimmed
 * name in the emptied banner.
 */
#include "display/MusicCredit.h"

#include <string>

#include "display/PlayerScreenFields.h"

namespace orvesta::display {

void ClearMusicCredit(screen::TextLayer& text, int lowerBy) {
  const ScreenField& box = field::kMusicCredit;
  const std::string blank(static_cast<std::size_t>(box.width), ' ');
  text.SetTextColour(box.colour);
  for (int line = 0; line < kMusicCreditLines; ++line) {
    text.SetCursor(box.column, box.row + lowerBy + line);
    text.WriteText(blank);
  }
}

void ReplaceComposerBanner(screen::TextLayer& text, std::string_view songName, int lowerBy) {
  const ScreenField& banner = field::kComposerBanner;
  const std::string blank(static_cast<std::size_t>(banner.width), ' ');
  for (int line = 0; line < kComposerBannerLines; ++line) {
    text.SetTextColour(banner.colour);
    text.SetCursor(banner.column, banner.row + lowerBy + line);
    text.WriteText(blank);
  }
  text.SetTextColour(kBlue);  // the frame's colour
  // Row 50 when the table has not grown, directly under the banner's rows 44 to 49.
  text.SetCursor(banner.column, banner.row + lowerBy + kComposerBannerLines);
  text.WriteText(std::string(static_cast<std::size_t>(banner.width), '-'));

  // The stored name may end in blanks or zero bytes, which are no part of it.
  std::string_view name = songName.substr(0, songName.find('\0'));
  // A name of blanks alone becomes empty here, and the check further down then returns with the
  // banner already cleared.
  const std::size_t last = name.find_last_not_of(' ');
  name = last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  name.remove_prefix(first);
  name = name.substr(0, static_cast<std::size_t>(banner.width));
  // A 10-character name leaves 46 cells free and starts at column 13 + 23 = 36; an odd remainder
  // puts the extra cell on the right. The cut to the banner's width keeps the remainder from going
  // negative.
  const int column = banner.column + (banner.width - static_cast<int>(name.size())) / 2;
  text.SetCursor(column, banner.row + lowerBy + kComposerBannerLines / 2 - 1);
  text.SetTextColour(banner.colour);
  for (const char c : name) {
    if (c == ' ') {
      WriteDot(text);
    } else {
      text.WriteText(std::string_view(&c, 1));
    }
  }
}

}  // namespace orvesta::display
