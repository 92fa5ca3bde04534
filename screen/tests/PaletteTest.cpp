/*
 * Drives palette saving, writing, blanking and fading through a text layer on a headless front end
 * with a manual clock. The fixture loads a known palette, saves it, and records the colours and
 * flash state of every presented frame, which the tests compare with levels computed from the
 * saved copy. A fade step's colours show up only in the next presented frame, so tests that look
 * at the last step call WaitRetrace once more.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/Headless.h"
#include "screen/Palette.h"

namespace orvesta::screen {
namespace {

using ascii::kEsc;

// What one presented frame showed of the palette.
struct Frame {
  SavedPalette colours;
  bool flashPending;
  DacColour flashColour;
};

class PaletteTest : public testing::Test {
 protected:
  void SetUp() override {
    // Red at full, green at 29, blue running through every level 0..63.
    for (int i = 0; i < 64; ++i) vga.dac[i] = {63, 29, static_cast<std::uint8_t>(i)};
    saved = SavePalette(text);
    // The frame is copied out because the hook gets a reference to state that later steps
    // overwrite.
    front.onPresent = [this](const VgaText& shown) {
      Frame frame{};
      std::copy_n(shown.dac.begin(), 64, frame.colours.begin());
      frame.flashPending = shown.flashPending;
      frame.flashColour = shown.flashColour;
      frames.push_back(frame);
    };
  }

  // The expected colours at a level from 0 (black) to 30 (the saved palette exactly). The division
  // drops the fraction after multiplying, so a component of 29 at level 15 is 435 / 30 = 14.
  SavedPalette Level(int level) const {
    SavedPalette out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = {static_cast<std::uint8_t>(saved[i].red * level / 30),
                static_cast<std::uint8_t>(saved[i].green * level / 30),
                static_cast<std::uint8_t>(saved[i].blue * level / 30)};
    }
    return out;
  }

  SavedPalette Shown() const {
    SavedPalette out{};
    std::copy_n(vga.dac.begin(), 64, out.begin());
    return out;
  }

  VgaText vga;
  frontend::HeadlessFrontEnd front;
  ManualClock clock;
  // Built from references to the three members above, so it must stay declared after them.
  TextLayer text{vga, front, clock};
  SavedPalette saved{};
  std::vector<Frame> frames;
  bool abortRequested = false;
};

TEST_F(PaletteTest, SavePaletteTakesFirst64Colours) {
  EXPECT_EQ(saved[0], (DacColour{63, 29, 0}));
  EXPECT_EQ(saved[63], (DacColour{63, 29, 63}));
}

TEST_F(PaletteTest, ColourWritesKeepSixBitsAndMarkTheChange) {
  const auto generation = vga.dacGeneration;
  // Only the low six bits survive: 0x7F becomes 63, while 0x40 wraps to 0 rather than being
  // limited to 63.
  SetDacColour(text, 5, 0x7F, 0x40, 0x3F);
  EXPECT_EQ(vga.dac[5], (DacColour{63, 0, 63}));
  SetDacColourBios(text, 200, 1, 2, 3);
  EXPECT_EQ(vga.dac[200], (DacColour{1, 2, 3}));
  EXPECT_EQ(vga.dacGeneration, generation + 2);
}

TEST_F(PaletteTest, BlackPaletteBlanksTextColoursOnly) {
  const DacColour above = vga.dac[64];
  BlackPalette(text);
  EXPECT_EQ(Shown(), SavedPalette{});
  EXPECT_EQ(vga.dac[64], above);
}

TEST_F(PaletteTest, FadeOutShowsLevels30To1OneFramePerStep) {
  FadeOut(text, saved, abortRequested);
  EXPECT_EQ(front.FramesPresented(), 30);
  text.WaitRetrace();  // shows the last step's colours
  ASSERT_EQ(frames.size(), 31u);
  EXPECT_EQ(frames[0].colours, saved);  // before the first step
  for (int step = 1; step <= 30; ++step) {
    SCOPED_TRACE("frame " + std::to_string(step));
    // Frame 1 shows level 30, which equals the saved palette, and frame 30 shows level 1, so the
    // fade stops short of black.
    EXPECT_EQ(frames[step].colours, Level(31 - step));
  }
  // A component of 63 goes 63, 60, 58, ... and ends at 2; one of 29 ends at 0.
  EXPECT_EQ(frames[1].colours[0].red, 63);
  EXPECT_EQ(frames[2].colours[0].red, 60);
  EXPECT_EQ(frames[3].colours[0].red, 58);
  EXPECT_EQ(frames[30].colours[0].red, 2);
  // Frame 29 is level 2, where 29 * 2 / 30 gives 1; at level 1 the same component drops to 0,
  // while a 45 still gives 1.
  EXPECT_EQ(frames[29].colours[0].green, 1);
  EXPECT_EQ(frames[30].colours[0].green, 0);
  EXPECT_EQ(frames[30].colours[45].blue, 1);
  EXPECT_FALSE(abortRequested);
}

TEST_F(PaletteTest, FadeInShowsBlackThenExactlySavedPalette) {
  BlackPalette(text);
  FadeIn(text, saved, abortRequested);
  // One frame more than a fade out, because level 0 is a step of its own before levels 1 to 30.
  EXPECT_EQ(front.FramesPresented(), 31);
  text.WaitRetrace();
  ASSERT_EQ(frames.size(), 32u);
  EXPECT_EQ(frames[1].colours, SavedPalette{});
  for (int step = 1; step <= 31; ++step) {
    SCOPED_TRACE("frame " + std::to_string(step));
    EXPECT_EQ(frames[step].colours, Level(step - 1));
  }
  EXPECT_EQ(frames[31].colours, saved);
  EXPECT_FALSE(abortRequested);
}

TEST_F(PaletteTest, EscInFirstFadeOutStepLeavesFullBrightness) {
  front.PushKey(kEsc, scan::kEsc);
  FadeOut(text, saved, abortRequested);
  EXPECT_TRUE(abortRequested);
  EXPECT_EQ(front.FramesPresented(), 1);
  // Reads the DAC directly, without another retrace: the first step wrote level 30, so the colours
  // are unchanged.
  EXPECT_EQ(Shown(), saved);
}

TEST_F(PaletteTest, EscInLaterFadeOutStepStopsAtThatLevel) {
  front.PushKeyAfterFrames(5, kEsc, scan::kEsc);  // read right after the fifth step, level 26
  FadeOut(text, saved, abortRequested);
  EXPECT_TRUE(abortRequested);
  EXPECT_EQ(front.FramesPresented(), 5);
  EXPECT_EQ(Shown(), Level(26));
}

class FadeInEscTest : public PaletteTest, public testing::WithParamInterface<int> {};

// An interrupted fade in must not leave the screen dark. With Esc after step 4, frame 4 shows
// level 3 and frame 5 the saved palette; the extra retrace brings the recorded frames to six.
TEST_P(FadeInEscTest, EscIsFollowedByOneStepAtFullLevel) {
  const int escStep = GetParam();  // Esc read right after this step (1 = level 0)
  BlackPalette(text);
  front.PushKeyAfterFrames(escStep, kEsc, scan::kEsc);
  FadeIn(text, saved, abortRequested);
  EXPECT_TRUE(abortRequested);
  EXPECT_EQ(front.FramesPresented(), escStep + 1);
  text.WaitRetrace();
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(escStep + 2));
  EXPECT_EQ(frames[escStep].colours, Level(escStep - 1));
  EXPECT_EQ(frames[escStep + 1].colours, saved);
}

// Steps 1 and 31 are the ends, levels 0 and 30. After step 31 the palette is already full, yet one
// more step is still expected.
INSTANTIATE_TEST_SUITE_P(Steps, FadeInEscTest, testing::Values(1, 4, 30, 31),
                         [](const testing::TestParamInfo<int>& step) {
                           return "Step" + std::to_string(step.param);
                         });

// The three keys make four reads (x, 0, 72, y), well within the 30 steps, so the buffer is empty
// at the end.
TEST_F(PaletteTest, OtherKeysAreReadOneAStepAndDropped) {
  front.PushKey('x');
  front.PushExtendedKey(scan::kUp);  // 0 and 72 over two steps
  front.PushKey('y');
  FadeOut(text, saved, abortRequested);
  EXPECT_FALSE(abortRequested);
  EXPECT_EQ(front.FramesPresented(), 30);
  EXPECT_FALSE(text.KeyAvailable());
  EXPECT_EQ(Shown(), Level(1));
}

// A flag that is already set does not shorten a fade: 30 frames out and 31 in make 61.
TEST_F(PaletteTest, FadeNeverClearsAbortRequested) {
  abortRequested = true;
  FadeOut(text, saved, abortRequested);
  EXPECT_TRUE(abortRequested);
  EXPECT_EQ(front.FramesPresented(), 30);
  FadeIn(text, saved, abortRequested);
  EXPECT_TRUE(abortRequested);
  EXPECT_EQ(front.FramesPresented(), 61);
}

TEST_F(PaletteTest, FlashWithinOneFrameIsPresented) {
  BlackPalette(text);
  text.WaitRetrace();
  SetDacColourBios(text, 0, 14, 14, 14);
  SetDacColourBios(text, 0, 0, 0, 0);
  text.WaitRetrace();
  text.WaitRetrace();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_FALSE(frames[0].flashPending);
  EXPECT_TRUE(frames[1].flashPending);
  EXPECT_EQ(frames[1].flashColour, (DacColour{14, 14, 14}));
  // Colour 0 is black again by the time the frame is presented, so the flash fields alone carry
  // the flash. The retrace after that shows that it lasts a single frame.
  EXPECT_EQ(frames[1].colours[0], DacColour{});
  EXPECT_FALSE(frames[2].flashPending);
  EXPECT_FALSE(vga.flashPending);
}

TEST_F(PaletteTest, OnlyColourZeroLitMakesAFlash) {
  SetDacColour(text, 1, 10, 10, 10);
  SetDacColour(text, 0, 0, 0, 0);
  EXPECT_FALSE(vga.flashPending);
  // A single unit of blue is enough to count as lit.
  SetDacColour(text, 0, 0, 0, 1);
  EXPECT_TRUE(vga.flashPending);
  EXPECT_EQ(vga.flashColour, (DacColour{0, 0, 1}));
}

}  // namespace
}  // namespace orvesta::screen
