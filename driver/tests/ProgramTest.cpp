// The whole disk on the headless front end: scripted keys, a set clock, every frame recorded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "catalogue/SongCatalogue.h"
#include "driver/Program.h"
#include "frontend/Headless.h"
#include "testsupport/ScratchFolder.h"
#include "testsupport/ScreenCells.h"

namespace orvesta::driver {
namespace {

namespace fs = std::filesystem;
using screen::DacColour;
using testsupport::TextAt;

struct Frame {
  std::array<DacColour, 64> dac;
  screen::VgaText vga;
};

class DiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = scratch_.Path();
    frontEnd_.onPresent = [this](const screen::VgaText& vga) {
      Frame frame{{}, vga};
      std::copy_n(vga.dac.begin(), 64, frame.dac.begin());
      frames_.push_back(std::move(frame));
      if (onFrame) onFrame(static_cast<int>(frames_.size()));
    };
    frontEnd_.onIdle = [this] {
      clock_.Advance(1000);
      // A script that forgot its Esc must fail, not hang.
      if (++idles_ == kIdleLimit) frontEnd_.RequestBreakAfterFrames(0);
    };
  }

  void WriteSongs(const std::set<std::string>& missing = {}) {
    for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
      if (missing.contains(std::string(song.fileName))) continue;
      const fs::path path = folder_ / std::string(song.fileName);
      std::ofstream(path).close();
      fs::resize_file(path, song.expectedSize);
    }
  }

  int RunDisk() {
    program_ = std::make_unique<Program>(
        ProgramEnvironment{.frontEnd = frontEnd_, .clock = clock_, .songFolder = folder_});
    return program_->Run();
  }

  // The first frame after `from` whose menu row shows the highlight.
  const Frame* FirstHighlightedFrame() const {
    for (const Frame& frame : frames_) {
      if (frame.vga.rows == 25 && frame.vga.AttributeAt(1, 3) == 0x70) return &frame;
    }
    return nullptr;
  }

  static constexpr int kIdleLimit = 2'000'000;
  // A frame is presented when a retrace begins and shows what was written before it, so each
  // fade step appears in the frame of the next retrace: frames_[0] shows the palette as found,
  // frames_[1..30] the start-up fade-out's levels 30..1, frames_[31..61] the fade-in's levels
  // 0..30; the 62nd frame is the menu's own (keys due then reach the menu, not a fade).
  static constexpr int kStartFadeOutFrames = 30;
  static constexpr int kStartFadeInFrames = 31;
  static constexpr int kMenuFrame = kStartFadeOutFrames + kStartFadeInFrames + 1;

  testsupport::ScratchFolder scratch_{"disk"};
  fs::path folder_;
  frontend::HeadlessFrontEnd frontEnd_;
  screen::ManualClock clock_;
  std::vector<Frame> frames_;
  std::function<void(int)> onFrame;
  int idles_ = 0;
  std::unique_ptr<Program> program_;
};

TEST_F(DiskTest, AFailedCheckNamesTheFirstBadFileInCheckOrder) {
  struct Case {
    std::set<std::string> missing;
    std::string message;
  };
  const Case cases[] = {
      {{"KELVRANE.S3M", "ANCIENT.S3M", "DATA.S3M", "NO_GOOD.S3M", "BRAIN.S3M", "ABOVE.S3M"},
       "KELVRANE.S3M is missing or corrupt."},
      {{"DATA.S3M", "ANCIENT.S3M"}, "DATA.S3M is missing or corrupt."},
      {{"ANCIENT.S3M", "ABOVE.S3M"}, "ANCIENT.S3M is missing or corrupt."},
      {{"ABOVE.S3M"}, "ABOVE.S3M is missing or corrupt."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    WriteSongs(c.missing);
    frontend::HeadlessFrontEnd frontEnd;
    Program program({.frontEnd = frontEnd, .clock = clock_, .songFolder = folder_});
    EXPECT_EQ(program.Run(), 1);
    ASSERT_EQ(frontEnd.ConsoleLines().size(), 1u);
    EXPECT_EQ(frontEnd.ConsoleLines()[0].text, c.message);
    EXPECT_TRUE(frontEnd.ConsoleLines()[0].isError);
    // Nothing was shown: no window or terminal screen appears for a failed check.
    EXPECT_EQ(frontEnd.FramesPresented(), 0);
    // The screen was cleared and the message written where the cursor stood.
    EXPECT_EQ(TextAt(program.Display(), 1, 1, static_cast<int>(c.message.size())), c.message);
    EXPECT_EQ(program.Display().AttributeAt(0, 0), 0x07);
    EXPECT_EQ(TextAt(program.Display(), 1, 3, 80), std::string(80, ' '));
  }
}

TEST_F(DiskTest, AFileOfTheWrongSizeOrADirectoryFailsLikeAMissingOne) {
  WriteSongs();
  fs::resize_file(folder_ / "BRAIN.S3M", 339278 + 1);
  EXPECT_EQ(RunDisk(), 1);
  EXPECT_EQ(frontEnd_.ConsoleLines().at(0).text, "BRAIN.S3M is missing or corrupt.");

  fs::remove(folder_ / "BRAIN.S3M");
  fs::create_directory(folder_ / "BRAIN.S3M");
  frontend::HeadlessFrontEnd frontEnd;
  Program program({.frontEnd = frontEnd, .clock = clock_, .songFolder = folder_});
  EXPECT_EQ(program.Run(), 1);
  EXPECT_EQ(frontEnd.ConsoleLines().at(0).text, "BRAIN.S3M is missing or corrupt.");
}

TEST_F(DiskTest, LowerCaseNamesPass) {
  WriteSongs();
  for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
    std::string lower(song.fileName);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::rename(folder_ / std::string(song.fileName), folder_ / lower);
  }
  frontEnd_.PushKeyAfterFrames(kMenuFrame, 27);
  EXPECT_EQ(RunDisk(), 0);
}

TEST_F(DiskTest, TheMenuFadesInWithAllSixSongsAndTheFirstHighlighted) {
  WriteSongs();
  frontEnd_.PushKeyAfterFrames(kMenuFrame + 1, 27);
  ASSERT_EQ(RunDisk(), 0);

  // Start-up fade-out from the found palette: 30 steps, a component of 63 ends at 2 and one of
  // 42 at 1; then the fade-in: 31 steps, from black to exactly the saved palette.
  const screen::SavedPalette& saved = program_->Saved();
  ASSERT_EQ(saved[63], (DacColour{63, 63, 63}));
  ASSERT_GE(frames_.size(), 62u);
  EXPECT_EQ(frames_[1].dac[63], saved[63]);
  EXPECT_EQ(frames_[2].dac[63], (DacColour{60, 60, 60}));
  EXPECT_EQ(frames_[29].dac[63], (DacColour{4, 4, 4}));
  EXPECT_EQ(frames_[29].dac[7], (DacColour{2, 2, 2}));
  // The last step (level 1) is overtaken by the screen rebuild and the black palette before
  // the next retrace.
  for (const DacColour& colour : frames_[30].dac) EXPECT_EQ(colour, (DacColour{0, 0, 0}));
  for (const DacColour& colour : frames_[31].dac) EXPECT_EQ(colour, (DacColour{0, 0, 0}));
  EXPECT_EQ(frames_[60].dac[63], (DacColour{60, 60, 60}));
  EXPECT_EQ(frames_[61].dac, saved);

  // The menu is on screen while it fades in; the highlight comes after the fade.
  const screen::VgaText& fadingIn = frames_[45].vga;
  EXPECT_EQ(fadingIn.rows, 25);
  for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
    EXPECT_EQ(TextAt(fadingIn, 2, static_cast<int>(song.menuRow), 78), song.menuLine);
  }
  EXPECT_NE(fadingIn.AttributeAt(1, 3), 0x70);

  const Frame* highlighted = FirstHighlightedFrame();
  ASSERT_NE(highlighted, nullptr);
  for (int column = 2; column <= 79; ++column) {
    EXPECT_EQ(highlighted->vga.AttributeAt(column - 1, 3), 0x70) << "column " << column;
  }
  EXPECT_EQ(TextAt(highlighted->vga, 2, 4, 78), catalogue::SongByNumber(1).menuLine);
  EXPECT_EQ(highlighted->vga.cursorStart & 0x20, 0x20) << "the cursor stays hidden";
}

TEST_F(DiskTest, MenuKeysMoveAndWrapTheHighlight) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> keys;  // character, scan code
    int row;
  };
  const std::pair<std::uint8_t, std::uint8_t> down{0, 80}, up{0, 72};
  const Case cases[] = {
      {"down", {down}, 7},
      {"up wraps to the sixth", {up}, 19},
      {"down wraps to the first", {down, down, down, down, down, down}, 4},
      {"up then down", {up, down}, 4},
      {"P moves down", {{'P', 0}}, 7},
      {"H moves up", {{'H', 0}}, 19},
      {"p and h do nothing", {{'p', 0}, {'h', 0}}, 4},
      {"other keys do nothing", {{0, 59}, {0, 75}, {0, 77}, {0, 71}, {'x', 0}, {' ', 0}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frames_.clear();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    WriteSongs();
    frontend::HeadlessFrontEnd frontEnd;
    frontEnd.onPresent = frontEnd_.onPresent;
    frontEnd.onIdle = [this] { clock_.Advance(1000); };
    for (const auto& [character, scanCode] : c.keys) {
      frontEnd.PushKeyAfterFrames(kMenuFrame, character, scanCode);
    }
    frontEnd.PushKeyAfterFrames(kMenuFrame + 2, 27);
    Program program({.frontEnd = frontEnd, .clock = clock_, .songFolder = folder_});
    ASSERT_EQ(program.Run(), 0);
    EXPECT_EQ(program.SelectedRow(), c.row);

    // The first frame of the closing fade shows the menu as the keys left it: one song line
    // highlighted, the others in their preprinted colours.
    const screen::VgaText& lastMenu = frames_.at(frames_.size() - 61).vga;
    for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
      const bool isSelected = static_cast<int>(song.menuRow) == c.row;
      EXPECT_EQ(lastMenu.AttributeAt(40, static_cast<int>(song.menuRow) - 1) == 0x70, isSelected)
          << "menu row " << song.menuRow;
      EXPECT_EQ(TextAt(lastMenu, 2, static_cast<int>(song.menuRow), 78), song.menuLine);
    }
  }
}

TEST_F(DiskTest, EscLeavesWithTheFarewellLineFadedIn) {
  WriteSongs();
  frontEnd_.PushKeyAfterFrames(kMenuFrame, 27);
  ASSERT_EQ(RunDisk(), 0);
  ASSERT_GE(frames_.size(), 61u + 61u);

  const auto farewellFadeIn = frames_.end() - 31;
  const Frame& firstFarewellFrame = *farewellFadeIn;
  EXPECT_EQ(firstFarewellFrame.vga.rows, 25);
  EXPECT_EQ(TextAt(firstFarewellFrame.vga, 1, 1, 31), "Thanks for listening Orvesta...");
  EXPECT_EQ(firstFarewellFrame.vga.AttributeAt(0, 0), 0x07);
  for (const DacColour& colour : firstFarewellFrame.dac) EXPECT_EQ(colour, (DacColour{0, 0, 0}));
  EXPECT_EQ(frames_.back().dac[63], (DacColour{60, 60, 60}));
  EXPECT_TRUE(std::equal(program_->Saved().begin(), program_->Saved().end(),
                         program_->Display().dac.begin()));
  // The closing fade-out before it went down from the menu; its last step (level 1) was
  // replaced by the mode set and the black palette before the next frame.
  EXPECT_EQ((farewellFadeIn - 1)->dac[63], (DacColour{4, 4, 4}));

  ASSERT_EQ(frontEnd_.ConsoleLines().size(), 1u);
  EXPECT_EQ(frontEnd_.ConsoleLines()[0].text, "Thanks for listening Orvesta...");
  EXPECT_FALSE(frontEnd_.ConsoleLines()[0].isError);
  const screen::VgaText& last = program_->Display();
  EXPECT_EQ(last.cursorRow, 1);
  EXPECT_EQ(last.cursorColumn, 0);
  EXPECT_EQ(last.cursorStart & 0x20, 0) << "the cursor is shown again at the end";
}

TEST_F(DiskTest, EscDuringTheStartUpFadeCutsItShortAndSkipsTheClosingFades) {
  WriteSongs();
  frontEnd_.PushKey(27);  // read after the first step of the start-up fade-out (level 30)
  onFrame = [this](int frame) {
    if (frame == 1 + kStartFadeInFrames + 1) frontEnd_.PushKey(27);  // in the menu
  };
  ASSERT_EQ(RunDisk(), 0);
  EXPECT_TRUE(program_->AbortRequested());

  // The fade-out stopped at full brightness after its first step; the fade-in ran its course.
  EXPECT_TRUE(std::equal(frames_[0].dac.begin(), frames_[0].dac.end(), program_->Saved().begin()));
  EXPECT_EQ(frames_[1].dac[63], (DacColour{0, 0, 0}));
  EXPECT_EQ(frames_[1 + kStartFadeInFrames].dac, program_->Saved());

  // No closing fades: the farewell line stands at once in the palette of the mode set.
  const screen::VgaText& last = program_->Display();
  EXPECT_EQ(TextAt(last, 1, 1, 31), "Thanks for listening Orvesta...");
  screen::VgaText defaults;
  screen::ResetToMode3Defaults(defaults);
  EXPECT_EQ(last.dac, defaults.dac);
  const Frame* highlighted = FirstHighlightedFrame();
  ASSERT_NE(highlighted, nullptr);
  EXPECT_LE(frames_.end() - frames_.begin() - (highlighted - frames_.data()), 3)
      << "no fade frames after the menu";
}

TEST_F(DiskTest, EscDuringTheClosingFadeOutShowsTheFarewellUnfaded) {
  WriteSongs();
  frontEnd_.PushKeyAfterFrames(kMenuFrame, 27);
  frontEnd_.PushKeyAfterFrames(kMenuFrame + 10, 27);
  ASSERT_EQ(RunDisk(), 0);
  EXPECT_TRUE(program_->AbortRequested());
  screen::VgaText defaults;
  screen::ResetToMode3Defaults(defaults);
  EXPECT_EQ(program_->Display().dac, defaults.dac);
  EXPECT_EQ(TextAt(program_->Display(), 1, 1, 31), "Thanks for listening Orvesta...");
}

TEST_F(DiskTest, TheBreakKeyEndsWithItsMarkAndStatus255) {
  WriteSongs();
  frontEnd_.RequestBreakAfterFrames(kMenuFrame + 2);
  EXPECT_EQ(RunDisk(), 255);
  ASSERT_EQ(frontEnd_.ConsoleLines().size(), 1u);
  EXPECT_EQ(frontEnd_.ConsoleLines()[0].text, "^C");
  // No closing sequence: the menu is still on the screen, with the mark below the cursor.
  EXPECT_EQ(program_->Display().AttributeAt(1, 3), 0x70);
}

// SIGTERM, and SIGHUP (also for a terminal that went away), with the status each ends with.
class OutsideEndTest : public DiskTest,
                       public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(OutsideEndTest, LeavesNoMarkAndGivesTheSignalsStatus) {
  WriteSongs();
  frontEnd_.RequestEndAfterFrames(kMenuFrame + 2, GetParam().first);
  EXPECT_EQ(RunDisk(), GetParam().second);
  EXPECT_TRUE(frontEnd_.ConsoleLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, OutsideEndTest,
                         ::testing::Values(std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}),
                         [](const auto& param) {
                           return std::string(param.param.first == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

}  // namespace
}  // namespace orvesta::driver
