// The credit box of the player screen, emptied for modules the disk's composers did not write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/MusicCredit.h"
#include "display/tests/PlayerScreenFixture.h"

namespace orvesta::display {
namespace {

class MusicCreditTest : public PlayerScreenFixture {};

TEST_F(MusicCreditTest, EmptiesTheBoxAndNothingElse) {
  ASSERT_EQ(Cells(1, 45, 12), "| Music By |") << "the image has moved";
  ClearMusicCredit(text);
  std::vector<std::string> changed;
  for (int row = 44; row <= 49; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cells(1, row, 1), "|");
    EXPECT_EQ(Cells(2, row, 10), std::string(10, ' '));
    EXPECT_EQ(Cells(12, row, 1), "|");
  }
  for (const std::string& cell : ChangedCells()) {
    const int column = std::stoi(cell);
    const int row = std::stoi(cell.substr(cell.find(',') + 1));
    EXPECT_TRUE(column >= 2 && column <= 11 && row >= 45 && row <= 48) << cell;
  }
}

}  // namespace
}  // namespace orvesta::display
