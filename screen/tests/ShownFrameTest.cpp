// Telling an unchanged frame: every part of the state that changes the picture counts, the
// blink phase only where something blinks, and nothing else.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "screen/ShownFrame.h"

namespace orvesta::screen {
namespace {

// Frame number 0 is passed throughout, so no result here can come from the blink phase. Each
// change must be reported once, and the Update after it must be false again.
TEST(ShownFrame, EveryPartOfThePictureCountsAsAChange) {
  struct Case {
    const char* name;
    std::function<void(VgaText&)> change;
  };
  const Case cases[] = {
      {"a character", [](VgaText& vga) { vga.CharacterAt(5, 3) = 'x'; }},
      {"an attribute", [](VgaText& vga) { vga.AttributeAt(0, 0) = 0x1F; }},
      {"the page's last cell", [](VgaText& vga) { vga.CharacterAt(79, 24) = 'y'; }},
      {"the rows and font",
       [](VgaText& vga) {
         // Rows and font height change together, as a switch to 50 rows does.
         vga.rows = 50;
         vga.fontHeight = 8;
       }},
      {"the cursor's place", [](VgaText& vga) { vga.cursorColumn = 7; }},
      {"the cursor's shape", [](VgaText& vga) { vga.cursorStart = 0x20; }},
      {"an attribute register", [](VgaText& vga) { vga.attributeRegisters[6] = 6; }},
      {"a DAC entry", [](VgaText& vga) { vga.dac[255].blue = 1; }},
      {"a flash pending",
       [](VgaText& vga) {
         vga.flashPending = true;
         vga.flashColour = {14, 14, 14};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VgaText vga;
    ShownFrame shown(true);
    EXPECT_TRUE(shown.Update(vga, 0)) << "the first frame";
    EXPECT_FALSE(shown.Update(vga, 0));
    c.change(vga);
    EXPECT_TRUE(shown.Update(vga, 0));
    EXPECT_FALSE(shown.Update(vga, 0));
    // Drops the remembered picture, so a state that has not changed counts as new.
    shown.Forget();
    EXPECT_TRUE(shown.Update(vga, 0)) << "after the picture was lost";
  }
}

TEST(ShownFrame, TellsWhichCellsChangedWhenOnlyCellsDid) {
  VgaText vga;
  ShownFrame shown(true);
  ASSERT_TRUE(shown.Update(vga, 0));
  EXPECT_TRUE(shown.EverythingChanged()) << "the first frame";
  vga.CharacterAt(3, 2) = 'a';
  vga.AttributeAt(9, 2) = 0x1E;
  vga.CharacterAt(0, 24) = 'b';
  vga.CharacterAt(79, 24) = 'c';
  ASSERT_TRUE(shown.Update(vga, 0));
  EXPECT_FALSE(shown.EverythingChanged());
  using Span = ShownFrame::CellSpan;
  // A span is a zero-based row, its first changed column and the column after its last. Columns 3
  // and 9 give {2, 3, 10}, taking in the unchanged cells between them, and columns 0 and 79 give
  // {24, 0, 80}.
  EXPECT_EQ(shown.ChangedCells(), (std::vector<Span>{{2, 3, 10}, {24, 0, 80}}));
  // A cell changes along with the colour, and the colour decides: it can alter cells anywhere on
  // the page.
  vga.dac[3].red = 9;
  vga.CharacterAt(1, 1) = 'd';
  ASSERT_TRUE(shown.Update(vga, 0));
  EXPECT_TRUE(shown.EverythingChanged()) << "a colour changed";
}

TEST(ShownFrame, TheBlinkPhaseCountsOnlyWhereItShows) {
  struct Case {
    const char* name;
    bool drawsBlink;
    bool blinkingCell;
    bool cursorShown;
    // Frame number of the second Update. The first is at 0, where blinking cells and the cursor
    // are both lit.
    std::uint64_t laterFrame;
    bool changed;
  };
  // Cells turn dark at frame 16 and the cursor at frame 8, so 15 and 7 are the last frames that
  // look like frame 0.
  const Case cases[] = {
      {"nothing blinks", true, false, false, 16, false},
      {"a blinking cell goes dark", true, true, false, 16, true},
      {"a blinking cell within its lit half", true, true, false, 15, false},
      {"the cursor goes dark", true, false, true, 8, true},
      {"the cursor within its lit half", true, false, true, 7, false},
      {"a terminal blinks by itself", false, true, true, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VgaText vga;
    // Bit 0x20 of the start register hides the cursor: 0x2D is 0x0D with that bit set.
    vga.cursorStart = c.cursorShown ? 0x0D : 0x2D;
    // Bit 7 on top of the usual 0x07 makes the cell blink.
    if (c.blinkingCell) vga.AttributeAt(10, 10) = 0x87;
    ShownFrame shown(c.drawsBlink);
    ASSERT_TRUE(shown.Update(vga, 0));
    EXPECT_EQ(shown.Update(vga, c.laterFrame), c.changed);
  }
}

}  // namespace
}  // namespace orvesta::screen
