// The credit box of the player screen, emptied for modules the disk's composers did not write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/MusicCredit.h"
#include "display/PlayerScreenFields.h"
#include "display/tests/PlayerScreenFixture.h"

namespace orvesta::display {
namespace {

class MusicCreditTest : public PlayerScreenFixture {};

TEST_F(MusicCreditTest, EmptiesTheBoxAndNothingElse) {
  const ScreenField& box = field::kMusicCredit;
  ASSERT_EQ(CellsOf(box, 1), "| Music By |") << "the image has moved";
  ClearMusicCredit(text);
  // The lines of the box and the blank ones above and below them inside its frame.
  for (int line = -1; line <= kMusicCreditLines; ++line) {
    SCOPED_TRACE(line);
    ScreenField lineField = box;
    lineField.row += line;
    EXPECT_EQ(CellsOf(lineField, 1), "|" + std::string(10, ' ') + "|");
  }
  for (const std::string& cell : ChangedCells()) {
    const int column = std::stoi(cell);
    const int row = std::stoi(cell.substr(cell.find(',') + 1));
    EXPECT_TRUE(column >= box.column && column < box.column + box.width && row >= box.row &&
                row < box.row + kMusicCreditLines)
        << cell;
  }
}

}  // namespace
}  // namespace orvesta::display
