#include "display/MusicCredit.h"

#include <string>

namespace orvesta::display {
namespace {

// The inside of the box: columns 2-11 of rows 45-48 ("Music By", the composers' lines).
constexpr int kFirstColumn = 2;
constexpr int kWidth = 10;
constexpr int kFirstRow = 45;
constexpr int kLastRow = 48;

}  // namespace

void ClearMusicCredit(screen::TextLayer& text) {
  const std::string blank(kWidth, ' ');
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    text.SetCursor(kFirstColumn, row);
    text.WriteText(blank);
  }
}

}  // namespace orvesta::display
