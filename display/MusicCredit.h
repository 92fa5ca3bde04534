#pragma once
// The player screen's "Music By" box at its bottom left names the disk's own composers. A
// module played from the command line was written by somebody else, so there the box is
// emptied rather than crediting them with it.

#include "screen/TextLayer.h"

namespace orvesta::display {

inline constexpr int kMusicCreditLines = 4;  // "Music By" and the composers' lines

// Blanks the credit's lines inside the box, leaving its frame as the image draws it.
void ClearMusicCredit(screen::TextLayer& text);

}  // namespace orvesta::display
