// The credit box and the composer banner of the player screen, for modules the disk's composer
// did not write.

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

// The banner between the boxes spells the disk's composer in large letters; for somebody
// else's song it shows that song's own name instead, and every line of it and the bottom frame
// under it are drawn whole. The stored name's trailing zero bytes and blanks are no part of it.
TEST_F(MusicCreditTest, TheBannerShowsTheSongsOwnName) {
  const ScreenField& banner = field::kComposerBanner;
  ASSERT_NE(Cells(banner.column, banner.row + 1, banner.width), std::string(56, ' '))
      << "the image has letters there";
  const std::string stored = std::string("Inside out  ") + std::string(16, '\0');
  ReplaceComposerBanner(text, stored);
  for (int line = 0; line < kComposerBannerLines; ++line) {
    SCOPED_TRACE(line);
    const std::string row = Cells(banner.column - 1, banner.row + line, banner.width + 2);
    const std::string inside = line == 2
                                   ? std::string(23, ' ') + "Inside_out" + std::string(23, ' ')
                                   : std::string(56, ' ');
    EXPECT_EQ(row, "|" + inside + "|");
  }
  EXPECT_EQ(Cells(banner.column, banner.row + kComposerBannerLines, banner.width),
            std::string(56, '-'));
  EXPECT_EQ(Colours(banner.column, banner.row + kComposerBannerLines, banner.width),
            std::string(56, '1'));
  EXPECT_EQ(Colours(banner.column + 23, banner.row + 2, 10), "FFFFFF8FFF");
  for (const std::string& cell : ChangedCells()) {
    const int column = std::stoi(cell);
    const int row = std::stoi(cell.substr(cell.find(',') + 1));
    EXPECT_TRUE(column >= banner.column && column < banner.column + banner.width &&
                row >= banner.row && row <= banner.row + kComposerBannerLines)
        << cell;
  }
}

TEST_F(MusicCreditTest, ABannerWithoutANameStaysEmpty) {
  const ScreenField& banner = field::kComposerBanner;
  ReplaceComposerBanner(text, std::string(28, '\0'));
  for (int line = 0; line < kComposerBannerLines; ++line) {
    EXPECT_EQ(Cells(banner.column, banner.row + line, banner.width), std::string(56, ' ')) << line;
  }
}

}  // namespace
}  // namespace orvesta::display
