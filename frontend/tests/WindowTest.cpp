// The window front end under SDL's offscreen video driver: hidden until the first frame,
// the frame drawn letterboxed at 4:3, keys decoded as the BIOS delivers them, the close
// button and Ctrl-C as the break key, SIGTERM and SIGHUP as the end asked for from outside,
// the closing lines on the standard streams.

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontend/Png.h"
#include "frontend/WindowFrontEnd.h"
#include "frontend/WindowKeys.h"

namespace orvesta::frontend {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Never a real window from a test run, whatever display the machine has.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string whyNot;
    window = WindowFrontEnd::Open(whyNot);
    if (!window) GTEST_SKIP() << "no SDL video driver: " << whyNot;
    vga.attributeRegisters = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    vga.dac[7] = {42, 42, 42};
    vga.dac[63] = {63, 63, 63};
    vga.dac[1] = {0, 0, 42};
    vga.cursorStart = 0x20;
  }

  void PushKeyDown(SDL_Keycode keycode, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = keycode;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(keycode);
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  // The keys that reached the buffer, in order, as (character, scan code) pairs.
  std::vector<std::pair<int, int>> TakeKeys() {
    window->PumpEvents(vga);
    std::vector<std::pair<int, int>> keys;
    for (const screen::Key& key : vga.keyboard) keys.emplace_back(key.character, key.scanCode);
    vga.keyboard.clear();
    return keys;
  }

  using Keys = std::vector<std::pair<int, int>>;
  std::unique_ptr<WindowFrontEnd> window;
  screen::VgaText vga;
};

TEST_F(WindowTest, HiddenUntilTheFirstFrameThenDrawnLetterboxed) {
  EXPECT_FALSE(window->IsShown());
  window->PumpEvents(vga);
  EXPECT_FALSE(window->IsShown());

  // A white block top left, a light-grey-on-blue cell bottom right.
  vga.CharacterAt(0, 0) = 0xDB;
  vga.AttributeAt(0, 0) = 0x0F;
  vga.CharacterAt(79, 24) = ' ';
  vga.AttributeAt(79, 24) = 0x17;
  window->Present(vga);
  EXPECT_TRUE(window->IsShown());

  const SDL_Rect rect = window->ScreenRect();
  EXPECT_NEAR(rect.w * 3, rect.h * 4, 4) << rect.w << "x" << rect.h;
  const auto capture = window->ReadBackScreen();
  ASSERT_TRUE(capture) << SDL_GetError();
  // The centre of a cell, mapped from the 720x400 frame into the letterbox.
  auto atCell = [&](int column, int row) {
    const int x = rect.x + (column * 9 + 4) * rect.w / 720;
    const int y = rect.y + (row * 16 + 8) * rect.h / 400;
    return capture->Pixel(x, y);
  };
  EXPECT_EQ(atCell(0, 0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(atCell(79, 24), (Rgba{0, 0, 170, 255}));
  EXPECT_EQ(atCell(40, 12), (Rgba{0, 0, 0, 255}));

  // What the window shows is what a snapshot of the state shows.
  const auto path = std::filesystem::path(ORVESTA_BINARY_DIR) / "tests" / "WindowSnapshot.png";
  ASSERT_TRUE(WritePng(path, window->LastFrame()));
  const auto read = ReadPng(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->rgba, RenderFrame(vga).rgba);
}

// A page of more than 50 rows keeps the shape of its cells: the picture is as much taller than
// 4:3 as the page has more rows, the window growing with it, and back again after it.
TEST_F(WindowTest, ATallerPageGrowsTheWindowWithTheCellsShape) {
  vga.rows = 50;
  vga.fontHeight = 8;
  window->Present(vga);
  int width = 0, heightBefore = 0;
  SDL_GetWindowSize(window->Window(), &width, &heightBefore);

  vga.rows = 66;
  vga.CharacterAt(0, 65) = 0xDB;
  vga.AttributeAt(0, 65) = 0x0F;
  window->Present(vga);
  EXPECT_EQ(window->LastFrame().height, 66 * 8);
  const SDL_Rect rect = window->ScreenRect();
  EXPECT_NEAR(rect.w * 3 * 66, rect.h * 4 * 50, 4 * 66) << rect.w << "x" << rect.h;
  int height = 0;
  SDL_GetWindowSize(window->Window(), &width, &height);
  EXPECT_GT(height, heightBefore);
  const auto capture = window->ReadBackScreen();
  ASSERT_TRUE(capture) << SDL_GetError();
  const int x = rect.x + 4 * rect.w / 720;
  const int y = rect.y + (65 * 8 + 4) * rect.h / (66 * 8);
  EXPECT_EQ(capture->Pixel(x, y), (Rgba{255, 255, 255, 255})) << "the last row, drawn";

  vga.rows = 50;
  window->Present(vga);
  SDL_GetWindowSize(window->Window(), &width, &height);
  EXPECT_NEAR(height, heightBefore, 2);
}

TEST_F(WindowTest, AnUnchangedFrameIsNotDrawnAgain) {
  vga.CharacterAt(3, 3) = 'A';
  window->Present(vga);
  window->Present(vga);
  EXPECT_EQ(window->FramesDrawn(), 1);
  vga.dac[7] = {63, 0, 0};
  window->Present(vga);
  EXPECT_EQ(window->FramesDrawn(), 2);
  EXPECT_EQ(window->LastFrame().rgba, RenderFrame(vga).rgba);
}

TEST_F(WindowTest, KeysWithoutACharacterArriveAsZeroAndTheScanCode) {
  struct Case {
    SDL_Keycode keycode;
    int character, scanCode;
  };
  const Case cases[] = {
      {SDLK_UP, 0, 72},      {SDLK_DOWN, 0, 80},      {SDLK_LEFT, 0, 75},   {SDLK_RIGHT, 0, 77},
      {SDLK_HOME, 0, 71},    {SDLK_END, 0, 79},       {SDLK_PAGEUP, 0, 73}, {SDLK_PAGEDOWN, 0, 81},
      {SDLK_INSERT, 0, 82},  {SDLK_DELETE, 0, 83},    {SDLK_F1, 0, 59},     {SDLK_F10, 0, 68},
      {SDLK_RETURN, 13, 28}, {SDLK_KP_ENTER, 13, 28}, {SDLK_ESCAPE, 27, 1}, {SDLK_BACKSPACE, 8, 14},
      {SDLK_TAB, 9, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.keycode));
    PushKeyDown(c.keycode);
    EXPECT_EQ(TakeKeys(), (Keys{{c.character, c.scanCode}}));
  }
  // The keypad's cursor keys with Num Lock off; with it on they type digits as text.
  PushKeyDown(SDLK_KP_8);
  EXPECT_EQ(TakeKeys(), (Keys{{0, 72}}));
  PushKeyDown(SDLK_KP_8, KMOD_NUM);
  PushText("8");
  EXPECT_EQ(TakeKeys(), (Keys{{'8', 0}}));
}

// Shift, Ctrl and Alt give the function keys the PC's codes of their own; Alt counts before
// Ctrl and Ctrl before Shift, and the other keys keep theirs.
TEST(WindowKeys, ModifiedFunctionKeysHaveThePcCodes) {
  struct Case {
    SDL_Keycode keycode;
    Uint16 mod;
    int scanCode;
  };
  const Case cases[] = {
      {SDLK_F1, KMOD_NONE, 59},
      {SDLK_F1, KMOD_LSHIFT, 84},
      {SDLK_F10, KMOD_RSHIFT, 93},
      {SDLK_F1, KMOD_LCTRL, 94},
      {SDLK_F10, KMOD_RCTRL, 103},
      {SDLK_F1, KMOD_LALT, 104},
      {SDLK_F10, KMOD_RALT, 113},
      {SDLK_F2, KMOD_SHIFT | KMOD_CTRL, 95},
      {SDLK_F3, KMOD_CTRL | KMOD_ALT, 106},
      {SDLK_F5, KMOD_NUM | KMOD_CAPS, 63},
      {SDLK_UP, KMOD_SHIFT, 72},
      {SDLK_LEFT, KMOD_CTRL, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SDL_GetKeyName(c.keycode)) + " mod " + std::to_string(c.mod));
    SDL_KeyboardEvent event{};
    event.keysym.sym = c.keycode;
    event.keysym.mod = c.mod;
    const KeyDownAction action = DecodeKeyDown(event);
    ASSERT_TRUE(action.key.has_value());
    EXPECT_EQ(action.key->character, 0);
    EXPECT_EQ(action.key->scanCode, c.scanCode);
  }
}

TEST_F(WindowTest, TypedCharactersArriveOnceInCodePage437) {
  // SDL sends a key-down and then the text for a typed character: one key, not two.
  PushKeyDown(SDLK_a);
  PushText("a");
  PushKeyDown(SDLK_PLUS, KMOD_SHIFT);
  PushText("+");
  EXPECT_EQ(TakeKeys(), (Keys{{'a', 0}, {'+', 0}}));

  PushText("\xC3\xA9");      // e acute
  PushText("\xE2\x82\xAC");  // the euro sign has no place in the code page
  PushText("\xC2\xBD!");     // one-half, then '!': both characters of one event
  EXPECT_EQ(TakeKeys(), (Keys{{0x82, 0}, {0xAB, 0}, {'!', 0}}));

  // Alt with a letter is no typing; AltGr (right Alt) types its character.
  PushKeyDown(SDLK_x, KMOD_LALT);
  PushText("x");
  PushKeyDown(SDLK_q, KMOD_RALT);
  PushText("@");
  EXPECT_EQ(TakeKeys(), (Keys{{'@', 0}}));
}

TEST_F(WindowTest, BreakFromTheCloseButtonCtrlCAndCtrlBreakAndEndFromOutside) {
  struct Case {
    const char* what;
    std::function<void()> push;
    int endSignal = 0;  // asked to end from outside rather than by the break key
  };
  const Case cases[] = {
      {"quit",
       [] {
         SDL_Event event{};
         event.type = SDL_QUIT;
         SDL_PushEvent(&event);
       }},
      {"window close",
       [] {
         SDL_Event event{};
         event.type = SDL_WINDOWEVENT;
         event.window.event = SDL_WINDOWEVENT_CLOSE;
         SDL_PushEvent(&event);
       }},
      {"Ctrl-C",
       [this] {
         PushKeyDown(SDLK_c, KMOD_LCTRL);
         PushText("c");
       }},
      {"Ctrl-Break", [this] { PushKeyDown(SDLK_PAUSE, KMOD_RCTRL); }},
      {"SIGINT", [] { raise(SIGINT); }},
      {"SIGTERM", [] { raise(SIGTERM); }, SIGTERM},
      {"SIGHUP", [] { raise(SIGHUP); }, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vga.breakRequested = false;
    vga.endSignal = 0;
    c.push();
    EXPECT_EQ(TakeKeys(), Keys{});  // a break, never a key
    EXPECT_TRUE(vga.breakRequested);
    EXPECT_EQ(vga.endSignal, c.endSignal);
  }
}

TEST_F(WindowTest, AltEnterTogglesFullScreenAndTypesNothing) {
  window->Present(vga);
  const bool before = window->IsFullScreen();
  PushKeyDown(SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(TakeKeys(), Keys{});
  EXPECT_NE(window->IsFullScreen(), before);
  PushKeyDown(SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(TakeKeys(), Keys{});
  EXPECT_EQ(window->IsFullScreen(), before);
}

TEST_F(WindowTest, ConsoleLinesGoToTheStandardStreamsAsUtf8) {
  testing::internal::CaptureStdout();
  window->EmitConsoleLine("Caf\x82 \xFE", false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Caf\xC3\xA9 \xE2\x96\xA0\n");
  testing::internal::CaptureStderr();
  window->EmitConsoleLine("MIDAS Error: x", true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "MIDAS Error: x\n");
}

}  // namespace
}  // namespace orvesta::frontend

namespace orvesta::frontend {
namespace {

// Without a display SDL would settle for its offscreen driver: an invisible window must not
// stand in for a real one, or the terminal would never be tried.
TEST(WindowWithoutDisplay, RefusesInsteadOfOpeningAnInvisibleWindow) {
  struct SavedVariable {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<SavedVariable> saved;
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    unsetenv(name);
  }
  std::string whyNot;
  EXPECT_EQ(WindowFrontEnd::Open(whyNot), nullptr);
  EXPECT_NE(whyNot.find("no display"), std::string::npos) << whyNot;
  for (const SavedVariable& variable : saved) {
    if (variable.value) setenv(variable.name.c_str(), variable.value->c_str(), 1);
  }
}

}  // namespace
}  // namespace orvesta::frontend
