// The disk in a real SDL window under the offscreen video driver: keys go in as SDL events,
// frames come back as the window drew them and as PNG snapshots of the same renderer.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "catalogue/SongCatalogue.h"
#include "driver/Program.h"
#include "frontend/Font.h"
#include "frontend/Png.h"
#include "frontend/Renderer.h"
#include "frontend/WindowFrontEnd.h"
#include "screen/CrunchedScreen.h"
#include "screen/Palette.h"

namespace orvesta::driver {
namespace {

namespace fs = std::filesystem;
using frontend::Rgba;

// Hands every frame to the window and keeps a copy; time moves only when the program idles.
class RecordingWindow final : public screen::FrontEnd {
 public:
  RecordingWindow(frontend::WindowFrontEnd& window, screen::ManualClock& clock)
      : window_(window), clock_(clock) {}

  void PumpEvents(screen::VgaText& vga) override { window_.PumpEvents(vga); }
  void Present(const screen::VgaText& vga) override {
    window_.Present(vga);
    frames.push_back(vga);
    if (onFrame) onFrame(static_cast<int>(frames.size()));
  }
  void Idle(std::uint64_t) override { clock_.Advance(1000); }
  void EmitConsoleLine(std::string_view text, bool isError) override {
    lines.emplace_back(text);
    (void)isError;
  }

  std::vector<screen::VgaText> frames;
  std::vector<std::string> lines;
  std::function<void(int)> onFrame;

 private:
  frontend::WindowFrontEnd& window_;
  screen::ManualClock& clock_;
};

void PushKey(SDL_Keycode keycode) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = keycode;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(keycode);
  SDL_PushEvent(&event);
}

// A pixel of the glyph that is lit, as (x, line) inside its cell.
std::pair<int, int> LitPixelOf(std::uint8_t character, int fontHeight) {
  const std::uint8_t* glyph = frontend::FontForHeight(fontHeight).Glyph(character);
  for (int line = 0; line < fontHeight; ++line) {
    for (int x = 0; x < 8; ++x) {
      if (glyph[line] & (0x80 >> x)) return {x, line};
    }
  }
  return {-1, -1};
}

Rgba CellPixel(const frontend::Frame& frame, int column, int row, int fontHeight, int x, int line) {
  return frame.Pixel((column - 1) * frontend::kCellWidth + x, (row - 1) * fontHeight + line);
}

Rgba Grey(std::uint8_t sixBit) {
  const std::uint8_t v = frontend::DacTo8Bit(sixBit);
  return {v, v, v, 255};
}

class WindowSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string whyNot;
    window_ = frontend::WindowFrontEnd::Open(whyNot);
    if (!window_) GTEST_SKIP() << "no SDL video driver: " << whyNot;
    folder_ = fs::temp_directory_path() / ("orvesta-window-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
      const fs::path path = folder_ / std::string(song.fileName);
      std::ofstream(path).close();
      fs::resize_file(path, song.expectedSize);
    }
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Renders a recorded state, writes it as a PNG and reads the file back.
  frontend::Frame ThroughPng(const screen::VgaText& vga, const char* name) {
    const fs::path path = fs::path(ORVESTA_BINARY_DIR) / "tests" / name;
    EXPECT_TRUE(frontend::SnapshotPng(vga, path));
    std::optional<frontend::Frame> frame = frontend::ReadPng(path);
    EXPECT_TRUE(frame);
    return frame ? *frame : frontend::Frame{};
  }

  // The window's own pixel at the centre of a glyph pixel of a cell, read back from SDL. The
  // window scales with filtering, so only pixels inside areas of one colour keep it exactly.
  Rgba WindowPixel(int column, int row, int fontHeight, int x, int line) {
    const SDL_Rect rect = window_->ScreenRect();
    const auto capture = window_->ReadBackScreen();
    if (!capture) return {};
    const double px = ((column - 1) * frontend::kCellWidth + x + 0.5) * rect.w / 720.0;
    const double py = ((row - 1) * fontHeight + line + 0.5) * rect.h / 400.0;
    return capture->Pixel(rect.x + static_cast<int>(px), rect.y + static_cast<int>(py));
  }

  std::unique_ptr<frontend::WindowFrontEnd> window_;
  screen::ManualClock clock_;
  fs::path folder_;
};

TEST_F(WindowSnapshotTest, TheMenuItsHighlightAndAFadeStepAsDrawn) {
  RecordingWindow recorder(*window_, clock_);
  constexpr int kMenuFrame = 62;
  recorder.onFrame = [](int frame) {
    if (frame == kMenuFrame) PushKey(SDLK_DOWN);
    if (frame == kMenuFrame + 3) PushKey(SDLK_ESCAPE);
  };
  Program program({.frontEnd = recorder, .clock = clock_, .songFolder = folder_});
  ASSERT_EQ(program.Run(), 0);
  ASSERT_GE(recorder.frames.size(), 70u);

  // The highlight moved down with the window's Down key: song 2, black on light grey.
  const auto highlighted = std::find_if(
      recorder.frames.begin(), recorder.frames.end(),
      [](const screen::VgaText& vga) { return vga.rows == 25 && vga.AttributeAt(40, 6) == 0x70; });
  ASSERT_NE(highlighted, recorder.frames.end());
  const frontend::Frame menu = ThroughPng(*highlighted, "MenuHighlight.png");
  const catalogue::SongEntry& song = catalogue::SongByNumber(2);
  const int spaceColumn = 2 + static_cast<int>(song.menuLine.find(' '));
  EXPECT_EQ(CellPixel(menu, spaceColumn, 7, 16, 4, 8), Grey(42)) << "light-grey background";
  const auto [sx, sline] = LitPixelOf('S', 16);
  EXPECT_EQ(CellPixel(menu, 3, 7, 16, sx, sline), Grey(0)) << "black letters";
  EXPECT_EQ(CellPixel(menu, 3, 4, 16, sx, sline), Grey(42)) << "song 1 back in light grey";

  // The ninth pixel column is blank beside the frame's "-" and "|" characters.
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(CellPixel(menu, 2, 1, 16, 8, line), Grey(0)) << line;
    EXPECT_EQ(CellPixel(menu, 1, 2, 16, 8, line), Grey(0)) << line;
  }

  // A frame of the start-up fade-in: light grey at level 14 of 30.
  const frontend::Frame fading = ThroughPng(recorder.frames[45], "MenuFadeStep.png");
  EXPECT_EQ(CellPixel(fading, 3, 4, 16, sx, sline), Grey(42 * 14 / 30));
  EXPECT_EQ(recorder.lines, std::vector<std::string>{"Thanks for listening Orvesta..."});
}

TEST_F(WindowSnapshotTest, ThePlayerScreenItsDotsAndAFlashFrame) {
  RecordingWindow recorder(*window_, clock_);
  screen::VgaText vga;
  screen::TextLayer text(vga, recorder, clock_);
  text.SetTextMode50();
  text.HideCursor();
  screen::PaintCrunchedScreen(vga, screen::PlayerScreen);
  text.WaitRetrace();
  text.WaitRetrace();  // the painted screen is shown from the second retrace on

  // A placeholder dot of the first channel row's sample name: dark grey on black.
  const auto [dx, dline] = LitPixelOf(0xFA, 8);
  ASSERT_GE(dx, 0);
  const frontend::Frame player = ThroughPng(vga, "PlayerScreen.png");
  EXPECT_EQ(CellPixel(player, 10, 4, 8, dx, dline), Grey(21));
  EXPECT_EQ(CellPixel(player, 10, 4, 8, 0, 0), Grey(0));

  // The bass-drum flash: colour 0 set and reset within one frame still lights the background
  // of the next frame, and only that one.
  screen::SetDacColourBios(text, 0, 14, 14, 14);
  screen::SetDacColourBios(text, 0, 0, 0, 0);
  text.WaitRetrace();
  const frontend::Frame& flash = window_->LastFrame();
  EXPECT_EQ(CellPixel(flash, 10, 4, 8, 0, 0), Grey(14));
  EXPECT_EQ(CellPixel(flash, 10, 4, 8, dx, dline), Grey(21));
  EXPECT_EQ(WindowPixel(10, 4, 8, 0, 0), Grey(14));
  text.WaitRetrace();
  EXPECT_EQ(CellPixel(window_->LastFrame(), 10, 4, 8, 0, 0), Grey(0));
}

}  // namespace
}  // namespace orvesta::driver
