// The playback's key table, its ending step and the bass-drum flash, as plain functions.

#include <gtest/gtest.h>

#include <string>

#include "driver/Flash.h"
#include "driver/Playback.h"
#include "frontend/Headless.h"
#include "testsupport/ScreenCells.h"

namespace orvesta::driver {
namespace {

// The parts of the state that keys and the ending step touch.
struct Fields {
  // The defaults are the starting point of the cases, which name just the fields they change. The
  // full volume is 64, as the cases around "+ at 64" show.
  std::uint8_t masterVolume = kFullMasterVolume;
  // The first comment line shown; six lines are visible from there on.
  std::uint8_t commentOffset = 0;
  std::uint16_t position = 0;
  bool fadeRequested = false;
  // Not part of PlaybackState: the key handler gets it as a separate flag, so the tests carry it
  // beside the state.
  bool abortRequested = false;
  // By default the flash is on with all three levels at 14, which is why F1 on an untouched state
  // expects 13, 14, 14.
  BassDrumFlash flash{};
  // Compares all fields, so a key that also moves something unrelated fails its case.
  friend bool operator==(const Fields&, const Fields&) = default;
};

// Leaves abortRequested out, as the state has no place for it; a test that needs it copies it into
// a bool of its own.
PlaybackState StateOf(const Fields& fields) {
  PlaybackState state;
  state.masterVolume = fields.masterVolume;
  state.commentOffset = fields.commentOffset;
  state.status.position = fields.position;
  state.fadeRequested = fields.fadeRequested;
  state.flash = fields.flash;
  return state;
}

// The way back from StateOf, with the flag handed in. The values are matched by position, so they
// must keep the order in which Fields declares its members.
Fields FieldsOf(const PlaybackState& state, bool abortRequested) {
  return {state.masterVolume,  state.commentOffset, state.status.position,
          state.fadeRequested, abortRequested,      state.flash};
}

// Spells the state out for failure messages, where GoogleTest would otherwise show raw bytes.
std::string Describe(const Fields& f) {
  return "volume " + std::to_string(f.masterVolume) + ", comment " +
         std::to_string(f.commentOffset) + ", position " + std::to_string(f.position) + ", fade " +
         std::to_string(f.fadeRequested) + ", abort " + std::to_string(f.abortRequested) +
         ", flash " + std::to_string(f.flash.flashEnabled) + " " +
         std::to_string(f.flash.flashRed) + "/" + std::to_string(f.flash.flashGreen) + "/" +
         std::to_string(f.flash.flashBlue);
}

// Sets the switch as well, so the levels can be compared with a default flash, which is on.
BassDrumFlash Levels(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return {.flashEnabled = true, .flashRed = red, .flashGreen = green, .flashBlue = blue};
}

TEST(PlaybackKeyTable, EachKeyWithinItsLimits) {
  using screen::ascii::kEsc;
  using screen::scan::kDown, screen::scan::kUp, screen::scan::kRight, screen::scan::kLeft;
  // The function keys have consecutive codes, so F8 is F1 plus 7.
  constexpr std::uint8_t kF1 = screen::scan::kF1, kF2 = kF1 + 1, kF3 = kF1 + 2, kF4 = kF1 + 3,
                         kF5 = kF1 + 4, kF6 = kF1 + 5, kF7 = kF1 + 6, kF8 = kF1 + 7;
  // A result with nothing set: the key asks the caller for no further work. The state can still
  // have changed, as with Esc and F1 to F8.
  const KeyResult none{};
  KeyResult send, redraw, marker;
  send.sendMasterVolume = true;
  redraw.redrawComment = true;
  marker.redrawFlashMarker = true;
  // The arrow keys leave the position in the state alone and put the wanted order in the result.
  const auto jump = [](int position) {
    KeyResult result;
    result.jumpToPosition = position;
    return result;
  };
  // Eleven lines with six visible allow offsets 0 to 5, and five orders allow positions 0 to 4.
  const SongLimits elevenLines{.commentLineCount = 11, .songLength = 5};
  // Six lines fit completely, so the highest offset is 6 - 6 = 0 and neither arrow scrolls.
  const SongLimits sixLines{.commentLineCount = 6, .songLength = 5};
  struct Case {
    const char* name;
    Fields before;
    std::uint8_t key;
    Fields after;
    KeyResult result;
    SongLimits limits;
  };
  // Besides the limits, the table fixes two rules. F7 and F8 move the three levels together or not
  // at all: with levels 9, 0, 9, F7 leaves the nines alone too. The first Esc starts a fade, and
  // one pressed during the fade asks for the stop while the fade stays requested.
  const Case cases[] = {
      {"+ below 64", {.masterVolume = 63}, '+', {.masterVolume = 64}, send, elevenLines},
      {"+ at 64", {}, '+', {}, none, elevenLines},
      {"- at 64", {}, '-', {.masterVolume = 63}, send, elevenLines},
      {"- at 0", {.masterVolume = 0}, '-', {.masterVolume = 0}, none, elevenLines},
      {"down scrolls", {}, kDown, {.commentOffset = 1}, redraw, elevenLines},
      {"down stops at count - 6",
       {.commentOffset = 5},
       kDown,
       {.commentOffset = 5},
       none,
       elevenLines},
      {"down on a six-line comment", {}, kDown, {}, none, sixLines},
      {"up on a six-line comment", {}, kUp, {}, none, sixLines},
      {"up scrolls back", {.commentOffset = 5}, kUp, {.commentOffset = 4}, redraw, elevenLines},
      {"up at 0", {}, kUp, {}, none, elevenLines},
      {"right", {.position = 3}, kRight, {.position = 3}, jump(4), elevenLines},
      {"right on the last order", {.position = 4}, kRight, {.position = 4}, none, elevenLines},
      {"left", {.position = 3}, kLeft, {.position = 3}, jump(2), elevenLines},
      {"left on order 0", {}, kLeft, {}, none, elevenLines},
      {"first esc fades", {}, kEsc, {.fadeRequested = true}, none, elevenLines},
      {"second esc stops",
       {.masterVolume = 40, .fadeRequested = true},
       kEsc,
       {.masterVolume = 40, .fadeRequested = true, .abortRequested = true},
       none,
       elevenLines},
      {"F1", {}, kF1, {.flash = Levels(13, 14, 14)}, none, elevenLines},
      {"F2", {}, kF2, {.flash = Levels(15, 14, 14)}, none, elevenLines},
      {"F3", {}, kF3, {.flash = Levels(14, 13, 14)}, none, elevenLines},
      {"F4", {}, kF4, {.flash = Levels(14, 15, 14)}, none, elevenLines},
      {"F5", {}, kF5, {.flash = Levels(14, 14, 13)}, none, elevenLines},
      {"F6", {}, kF6, {.flash = Levels(14, 14, 15)}, none, elevenLines},
      {"F7", {}, kF7, {.flash = Levels(13, 13, 13)}, none, elevenLines},
      {"F8", {}, kF8, {.flash = Levels(15, 15, 15)}, none, elevenLines},
      {"F1 at 0", {.flash = Levels(0, 5, 5)}, kF1, {.flash = Levels(0, 5, 5)}, none, elevenLines},
      {"F2 at 63",
       {.flash = Levels(63, 5, 5)},
       kF2,
       {.flash = Levels(63, 5, 5)},
       none,
       elevenLines},
      {"F3 at 0", {.flash = Levels(5, 0, 5)}, kF3, {.flash = Levels(5, 0, 5)}, none, elevenLines},
      {"F4 at 63",
       {.flash = Levels(5, 63, 5)},
       kF4,
       {.flash = Levels(5, 63, 5)},
       none,
       elevenLines},
      {"F5 at 0", {.flash = Levels(5, 5, 0)}, kF5, {.flash = Levels(5, 5, 0)}, none, elevenLines},
      {"F6 at 63",
       {.flash = Levels(5, 5, 63)},
       kF6,
       {.flash = Levels(5, 5, 63)},
       none,
       elevenLines},
      {"F7 with one level at 0",
       {.flash = Levels(9, 0, 9)},
       kF7,
       {.flash = Levels(9, 0, 9)},
       none,
       elevenLines},
      {"F8 with one level at 63",
       {.flash = Levels(9, 9, 63)},
       kF8,
       {.flash = Levels(9, 9, 63)},
       none,
       elevenLines},
      {"F switches off", {}, 'F', {.flash = {.flashEnabled = false}}, marker, elevenLines},
      {"f switches on", {.flash = {.flashEnabled = false}}, 'f', {}, marker, elevenLines},
      // Capital letters and signs share their codes with the scan codes and act alike.
      {"P is down", {}, 'P', {.commentOffset = 1}, redraw, elevenLines},
      {"H is up", {.commentOffset = 2}, 'H', {.commentOffset = 1}, redraw, elevenLines},
      {"M is right", {.position = 1}, 'M', {.position = 1}, jump(2), elevenLines},
      {"K is left", {.position = 1}, 'K', {.position = 1}, jump(0), elevenLines},
      {"; is F1", {}, ';', {.flash = Levels(13, 14, 14)}, none, elevenLines},
      {"B is F8", {}, 'B', {.flash = Levels(15, 15, 15)}, none, elevenLines},
      // Ctrl-F9's code is that of "f", as it was on the PC.
      {"Ctrl-F9 is f",
       {.flash = {.flashEnabled = false}},
       screen::scan::FunctionKey(9, false, true, false),
       {},
       marker,
       elevenLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaybackState state = StateOf(c.before);
    bool abortRequested = c.before.abortRequested;
    // Changes state and abortRequested in place and returns what the caller has to do, so both
    // halves need checking.
    const KeyResult result = HandlePlaybackKey(state, c.key, c.limits, abortRequested);
    EXPECT_EQ(FieldsOf(state, abortRequested), c.after)
        << Describe(FieldsOf(state, abortRequested));
    EXPECT_EQ(result, c.result);
  }
}

TEST(PlaybackKeyTable, OtherCharactersChangeNothing) {
  // 0 is the first half of every extended key; the lower-case letters of the arrow keys'
  // codes, the scan codes of keys the table does not know (F1 and F8 with Shift, Ctrl or Alt
  // among them) and plain characters do nothing; so does Tab for a song of 16 channels.
  const std::uint8_t keys[] = {0,  'p', 'h', 'm', 'k', 'a', 'b', 13,  ' ', 'x', 67,
                               68, 71,  79,  84,  91,  94,  101, 104, 111, 9};
  for (const std::uint8_t key : keys) {
    SCOPED_TRACE(static_cast<int>(key));
    // Values away from their limits, so a step in either direction would show: offset 2 lies
    // between 0 and 5, position 2 between 0 and 4.
    const Fields before{.masterVolume = 30, .commentOffset = 2, .position = 2};
    PlaybackState state = StateOf(before);
    // Sixteen channels are one full group, so Tab has no other to turn to. Fields has no channel
    // count, so it is set directly on the state.
    state.status.channelCount = 16;
    bool abortRequested = false;
    EXPECT_EQ(
        HandlePlaybackKey(state, key, {.commentLineCount = 11, .songLength = 5}, abortRequested),
        KeyResult{});
    EXPECT_EQ(FieldsOf(state, abortRequested), before);
  }
}

// Tab steps through the groups of 16 and from the last one back to the first.
TEST(PlaybackKeyTable, TabTurnsToTheNextGroupOfChannels) {
  // The two ends of the range with exactly two groups. With 17 the second group holds a single
  // channel; with 32 it is full, and a third starting at 32 must not open.
  for (const int channels : {17, 32}) {
    SCOPED_TRACE(channels);
    PlaybackState state;
    state.status.channelCount = static_cast<std::uint16_t>(channels);
    bool abortRequested = false;
    KeyResult turned;
    turned.redrawChannelGroup = true;
    // Tab needs no song limits, so empty ones will do. The same state goes into the second call,
    // which turns from 16 back to 0.
    EXPECT_EQ(HandlePlaybackKey(state, 9, {}, abortRequested), turned);
    EXPECT_EQ(state.firstChannelShown, 16);
    EXPECT_EQ(HandlePlaybackKey(state, 9, {}, abortRequested), turned);
    EXPECT_EQ(state.firstChannelShown, 0);
  }
}

// An ending step does one of three things: nothing, an immediate stop that sets the volume to 0,
// or one step of the fade. A fade from 64 takes 64 steps, with a retrace wait in each to pace it.
TEST(PlaybackEndingStep, StopsAtOnceFadesOrGoesOn) {
  const EndingActions playOn{};
  const EndingActions stopAtOnce{.sendMasterVolume = true, .stopPlayback = true};
  const EndingActions fadeStep{.sendMasterVolume = true, .waitRetrace = true};
  // The step that reaches volume 0 also stops playback, so no extra step follows in silence.
  const EndingActions lastFadeStep{
      .sendMasterVolume = true, .waitRetrace = true, .stopPlayback = true};
  struct Case {
    const char* name;
    std::uint8_t masterVolume;
    bool fadeRequested;
    bool abortRequested;
    std::uint16_t loopCount;
    EndingActions actions;
    std::uint8_t volumeAfter;
    bool over;
  };
  // The end of the song and a stop request both win over a running fade: volume 30 drops straight
  // to 0 with no retrace wait. Only a loop count of exactly 1 ends the song here; 2 plays on. A
  // fade that starts at volume 0 must stay at 0, since one less would wrap the unsigned byte to
  // 255.
  const Case cases[] = {
      {"playing", 64, false, false, 0, playOn, 64, false},
      {"playing at volume 0", 0, false, false, 0, playOn, 0, false},
      {"end of the song", 64, false, false, 1, stopAtOnce, 0, true},
      {"loop count past 1", 64, false, false, 2, playOn, 64, false},
      {"stop asked for", 64, false, true, 0, stopAtOnce, 0, true},
      {"end of the song while fading", 30, true, false, 1, stopAtOnce, 0, true},
      {"first fade step", 64, true, false, 0, fadeStep, 63, false},
      {"last fade step", 1, true, false, 0, lastFadeStep, 0, true},
      {"fade at volume 0", 0, true, false, 0, lastFadeStep, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaybackState state;
    state.masterVolume = c.masterVolume;
    state.fadeRequested = c.fadeRequested;
    state.status.loopCount = c.loopCount;
    // Has to run before the two checks below, because it changes the volume and the state they
    // read.
    EXPECT_EQ(EndingStep(state, c.abortRequested), c.actions);
    EXPECT_EQ(state.masterVolume, c.volumeAfter);
    // PlaybackOver sees the state but not the abort flag, so EndingStep must record a stop there.
    // Volume 0 is not that record: playing at volume 0 is not over.
    EXPECT_EQ(PlaybackOver(state), c.over);
  }
}

class FlashTestOnScreen : public ::testing::Test {
 protected:
  screen::VgaText vga_;
  frontend::HeadlessFrontEnd frontEnd_;
  screen::ManualClock clock_;
  // Built from the three members above, which must stay declared before it, since members are
  // initialised in the order of their declaration.
  screen::TextLayer text_{vga_, frontEnd_, clock_};
};

// A strike counts when the flash is on, the instrument is 10 and the volume bar is at 63; the
// middle cases break one of these at a time.
TEST_F(FlashTestOnScreen, AStrikeWritesTheColourAndAtOnceBlack) {
  struct Case {
    const char* name;
    BassDrumFlash flash;
    std::uint8_t instrument;
    std::uint8_t volumeBar;
    // Two for a strike, the colour and then black; zero when FlashTest leaves the palette alone.
    int dacWrites;
    bool seen;  // the next frame shows the flash colour
  };
  const Case cases[] = {
      {"full-volume strike", {}, 10, 63, 2, true},
      {"switched off", {.flashEnabled = false}, 10, 63, 0, false},
      {"below full volume", {}, 10, 62, 0, false},
      {"another instrument", {}, 9, 63, 0, false},
      {"black over black", Levels(0, 0, 0), 10, 63, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigns a fresh screen to the same object, so text_ keeps working on it and no pending flash
    // is carried over from the case before.
    vga_ = screen::VgaText{};
    // The write count is taken as a difference from here, so it does not depend on where the
    // counter starts.
    const std::uint64_t generation = vga_.dacGeneration;
    sound::ChannelStatus channel;
    channel.instrument = c.instrument;
    channel.volumeBar = c.volumeBar;
    FlashTest(text_, c.flash, channel);
    EXPECT_EQ(vga_.dacGeneration - generation, static_cast<std::uint64_t>(c.dacWrites));
    // Colour 0 ends up black in all cases, so the palette alone cannot show that a flash happened;
    // flashPending and flashColour keep it for the next frame. With black levels there are still
    // two writes but nothing to show.
    EXPECT_EQ(vga_.dac[0], (screen::DacColour{0, 0, 0}));
    EXPECT_EQ(vga_.flashPending, c.seen);
    if (c.seen) {
      EXPECT_EQ(vga_.flashColour,
                (screen::DacColour{c.flash.flashRed, c.flash.flashGreen, c.flash.flashBlue}));
    }
  }
}

TEST_F(FlashTestOnScreen, TheMarkerShowsTheStateInWhite) {
  // The marker sits on row 29, which a 25-row screen does not have.
  vga_.rows = 50;
  // Gives the text and its attribute as one string. TextAt counts columns and rows from 1 and
  // AttributeAt from 0, so column 72 of row 29 is read as 71 and 28.
  const auto word = [this](int column, int length) {
    return testsupport::TextAt(vga_, column, 29, length) + "/" +
           std::to_string(vga_.AttributeAt(column - 1, 28));
  };
  // White, 15, marks the state in force and light grey, 7, the other one, so here Off is white.
  DrawFlashMarker(text_, false);
  EXPECT_EQ(word(72, 2), "On/7");
  EXPECT_EQ(word(75, 3), "Off/15");
  // Drawn over the first marker, so this also shows that the word no longer in force goes back to
  // grey.
  DrawFlashMarker(text_, true);
  EXPECT_EQ(word(72, 2), "On/15");
  EXPECT_EQ(word(75, 3), "Off/7");
}

}  // namespace
}  // namespace orvesta::driver
