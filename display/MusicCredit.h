#pragma once
// The player screen's "Music By" box at its bottom left and the large banner beside it name the
// disk's own composer. A module played from the command line was written by somebody else, so
// there the box is emptied and the banner shows the song's own name rather than crediting them
// with it.

#include <string_view>

#include "screen/TextLayer.h"

namespace orvesta::display {

inline constexpr int kMusicCreditLines = 4;  // "Music By" and the composers' lines

// Blanks the credit's lines inside the box, leaving its frame as the image draws it. `lowerBy`
// here and below: the rows the channel table above has grown by.
void ClearMusicCredit(screen::TextLayer& text, int lowerBy = 0);

inline constexpr int kComposerBannerLines = 6;

// Takes the disk's composer's name in large letters out of the banner between the boxes, the
// bottom frame drawn whole where the letters reached into it, and writes `songName` (the
// module's own) in the middle of the banner, as the screen shows a name: white, with dots for
// its blanks. An empty name leaves the banner empty.
void ReplaceComposerBanner(screen::TextLayer& text, std::string_view songName, int lowerBy = 0);

}  // namespace orvesta::display
