// Playback through the whole program on the headless front end and the real player: small
// generated songs under the six catalogue names, a hand-advanced device that hears exactly as
// much as the test clock has moved on, keys pushed when the screen or the status says so. Every
// rest between key polls lasts as long as the text layer asks, so a pass that comes too late
// for a tick shows up as a missed flash.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "driver/tests/PlaybackHarness.h"
#include "screen/CrunchedScreen.h"

namespace orvesta::driver {
namespace {

// Run takes the test as a list of steps, each a condition and an action, as the pairs in braces
// below show. The loading message is gone by the time the song plays, so a frame callback has to
// catch it; the player screen is then read field by field inside a step.
TEST_F(PlaybackTest, TheStartShowsTheLoadingMessageThenTheSongOnThePlayerScreen) {
  S3mWriter data = SongWith(4, 3);
  // The zero byte is appended as a char because a string literal would be cut short there. The
  // name is 12 characters long, so 15 dots fill the 27 cells and the closing bracket falls on
  // column 42.
  data.SetSongName(std::string("Data  song") + '\0' + "x");
  data.SetOrders({0, 1, 2, 1, 0});
  // Three instruments with gaps between their numbers: the screen must show the count, 3, and not
  // the highest number, 7.
  data.SetEvent(0, 0, 0, Note(S3mNote(4, 0), 2));
  data.SetEvent(1, 0, 0, Note(S3mNote(4, 0), 5));
  data.SetEvent(2, 0, 0, Note(S3mNote(4, 0), 7));
  WriteSongs({{3, data}});
  // Set by the frame callback and checked only once the song plays, so a message that never
  // appeared fails the test there.
  bool loadingShown = false;
  onFrame = [&](const screen::VgaText& vga) {
    if (vga.rows == 25 && TextOf(vga, 1, 1, 38) == "Please Wait While Loading The Music...") {
      loadingShown = true;
      // AttributeAt and CharacterAt count cells from 0, while Text, TextOf and Colour count from
      // 1. This is the cell where the message starts.
      EXPECT_EQ(vga.AttributeAt(0, 0), 0x0F);
      // Row 4 is where song 1 stands in the menu, so 80 zero bytes there mean the menu was wiped
      // and not just written over in its first row.
      EXPECT_EQ(TextOf(vga, 1, 4, 80), std::string(80, '\0')) << "the menu is gone";
    }
  };
  ASSERT_EQ(Run({ChooseSong(3), WhenPlaying([&] {
                   EXPECT_TRUE(loadingShown);
                   // The song name as stored: spaces and zero bytes as dots, 27 cells.
                   EXPECT_EQ(Text(15, 24, 28),
                             "Data\xFA\xFAsong\xFAx" + std::string(15, '\xFA') + ")");
                   // Letters are white, the dots that stand for spaces dark grey and the bracket
                   // light blue: column 19 is the first dot after "Data", column 42 the bracket.
                   EXPECT_EQ(Colour(15, 24), kWhite);
                   EXPECT_EQ(Colour(19, 24), kDarkGrey);
                   EXPECT_EQ(Colour(42, 24), kLightBlue);
                   EXPECT_EQ(Text(15, 25, 15), "Dravik/Kelvrane");
                   EXPECT_EQ(Text(2, 45, 10), " Music By ") << "the disk's own credit";
                   EXPECT_EQ(Text(15, 26, 12), "DATA\xFA\xFA\xFA\xFA.S3M");
                   // Orders count from 0 and the digit 0 is shown as the letter O, so five orders
                   // end at OO4. The pattern field below works the same way, with O2 for the third
                   // pattern.
                   EXPECT_EQ(Text(64, 23, 3), "OO4") << "five orders";
                   EXPECT_EQ(Text(63, 24, 2), "O2") << "three patterns";
                   EXPECT_EQ(Text(60, 28, 2), "O3") << "instruments 2, 5 and 7 are used";
                   const auto& comment = catalogue::SongByNumber(3).commentLines;
                   for (int line = 1; line <= 6; ++line) {
                     EXPECT_EQ(Text(4, 28 + line, 38),
                               Dotted(comment[static_cast<std::size_t>(line - 1)]))
                         << "comment line " << line;
                   }
                   EXPECT_EQ(Text(54, 34, 8), "13:45:O7");
                   EXPECT_EQ(Text(60, 22, 2), "64");
                   EXPECT_EQ(Text(72, 29, 6), "On/Off");
                   Press(kEsc);
                 }),
                 LeaveMenu()}),
            0);
}

// Up to 16 channels the table is the image's, whatever the room. A song of more shows every
// channel where the front end can show the page grown by the rows added, everything under the
// table that much lower; without the room it shows 16 at a time, Tab turning the groups.
TEST_F(PlaybackTest, ChannelRowsForExactlyTheSongsChannels) {
  struct Case {
    int channels;
    // The most rows the front end can show. A grown page needs 50 plus the added rows: 20 channels
    // need 54, so 53 still pages, and 32 channels need 66, so 65 still pages.
    int rowsShowable;
    int tableRows;
    std::string marker;  // on the table's bottom frame, when it pages
    // Counted from 0: after Tab the second group starts at channel 17, which is index 16. It stays
    // 0 where the whole song fits and Tab has nothing to turn.
    int firstShownAfterTab;
  };
  constexpr std::uint8_t kTab = 9;
  const std::string frame = "|" + std::string(78, '-') + "|";
  const std::string paging20 = " Channels O1-16 of 2O (Tab: 17-2O) ";
  const std::string paging32 = " Channels O1-16 of 32 (Tab: 17-32) ";
  // A clean copy of the player screen's image, painted apart from the running program, gives the
  // expected text for rows that hold no live field.
  screen::VgaText imageScreen;
  screen::PaintCrunchedScreen(imageScreen, screen::PlayerScreen);
  const auto imageRow = [&](int row) { return TextOf(imageScreen, 1, row, 80); };
  for (const Case& c : {
           Case{4, 50, 16, "", 0},
           Case{4, 66, 16, "", 0},
           Case{16, 66, 16, "", 0},
           Case{20, 50, 16, paging20, 16},
           Case{20, 53, 16, paging20, 16},  // a row short
           Case{20, 54, 20, "", 0},
           Case{32, 66, 32, "", 0},
           Case{32, 65, 16, paging32, 16},
       }) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.rowsShowable) +
                 " rows");
    rowsShowable_ = c.rowsShowable;
    S3mWriter song = SongWith(c.channels);
    // A note in the last channel makes the song use its full width.
    song.SetEvent(0, 0, c.channels - 1, Note(S3mNote(4, 0)));
    WriteSongs({{2, song}});
    // How far everything below the table moves down. With 20 rows shown it is 4, so image row 21
    // is looked for on screen row 25; in the paging cases it is 0.
    const int lowerBy = c.tableRows - 16;
    // With 4 channels only rows 4 to 7 are drawn and rows 8 to 19 keep the image's dots. With 20
    // channels on a paging screen all 16 table rows are drawn.
    const int rowsDrawn = std::min(c.channels, c.tableRows);
    // Taken while the song plays, since the program is back on the menu screen before Run returns.
    int pageRows = 0;
    ASSERT_EQ(Run({ChooseSong(2), WhenPlaying([&] {
                     pageRows = Screen().rows;
                     for (int row = 4; row <= 19 + lowerBy; ++row) {
                       // A drawn row shows an instrument number where the image has dots.
                       EXPECT_EQ(Text(7, row, 2) != "\xFA\xFA", row < 4 + rowsDrawn)
                           << "screen row " << row;
                     }
                     // The last drawn row carries its own channel number: O4 on row 7 for four
                     // channels, 16 on row 19 for a first group of sixteen.
                     EXPECT_EQ(Text(3, 3 + rowsDrawn, 2),
                               display::FormatTwoDigits(static_cast<std::uint16_t>(rowsDrawn)));
                     // The marker replaces frame characters from the third column on, so the line
                     // stays 80 cells wide. Without paging the frame must be unbroken.
                     EXPECT_EQ(Text(1, 20 + lowerBy, 80),
                               c.marker.empty() ? frame
                                                : frame.substr(0, 2) + c.marker +
                                                      frame.substr(2 + c.marker.size()));
                     // The image under the table, its fields drawn where they moved to.
                     for (int row : {21, 35, 40, 43, 50}) {
                       EXPECT_EQ(Text(1, row + lowerBy, 80), imageRow(row)) << "image row " << row;
                     }
                     // The rows from here on hold live fields. They have to be drawn at the
                     // shifted place, or a grown page would show them over the channel table.
                     EXPECT_EQ(Text(1, 22 + lowerBy, 14), "| Information:");
                     EXPECT_EQ(Text(15, 24 + lowerBy, 9), "Test\xFAsong");
                     EXPECT_EQ(Text(4, 29 + lowerBy, 38),
                               Dotted(catalogue::SongByNumber(2).commentLines[0]));
                     EXPECT_EQ(Text(54, 34 + lowerBy, 8), "13:45:O7");
                     EXPECT_EQ(Text(60, 22 + lowerBy, 2), "64");
                     EXPECT_EQ(Text(72, 29 + lowerBy, 6), "On/Off");
                     // Tab goes in before Esc so that it is read while the song still plays. Its
                     // effect is checked after the run, from the playback state that outlives the
                     // song.
                     Press(kTab);
                     Press(kEsc);
                   }),
                   LeaveMenu()}),
              0);
    EXPECT_EQ(pageRows, 50 + lowerBy);
    EXPECT_EQ(Playback().tableRows, c.tableRows);
    EXPECT_EQ(Playback().firstChannelShown, c.firstShownAfterTab) << "Tab";
  }
}

// Each channel is put in a different state and the table is read at one moment, on row 1. Channel
// 0 gets no events and serves as the idle row.
TEST_F(PlaybackTest, ChannelRowsShowWhatTheChannelsPlay) {
  // Song 1's sample names: 1 "Kelvrane-Left" (13 letters), 2 "Kelvrane-Right" (14).
  S3mWriter song = SongWith(8);
  song.SetEvent(0, 0, 1, Note(S3mNote(4, 0), 1));
  song.SetEvent(0, 0, 2, Note(S3mNote(4, 0), 2));
  // Struck at volume 0, so the sample name stays on show while the volume reads OO. The command on
  // row 1 must then appear although nothing can be heard.
  song.SetEvent(0, 0, 3, Note(S3mNote(4, 0), 3, 0));
  song.SetEvent(0, 1, 3, Command('D', 0x01));  // a command at volume 0
  song.SetEvent(0, 0, 4, Note(S3mNote(4, 0), 4));
  song.SetEvent(
      0, 1, 4,
      {0, sound::s3m::kNoteOff, 0, sound::s3m::kEmptyVolume, sound::s3m::S3mCommand('H'), 0x11});
  song.SetEvent(0, 0, 5, Command('X', 0x40));  // centre
  song.SetEvent(0, 0, 6, Command('X', 0xA4));  // surround
  // The strike the step below waits for. It comes on row 1, so its bar is still full when the
  // other channels already show their row 1 commands.
  song.SetEvent(0, 1, 7, Note(S3mNote(4, 0), 5));
  WriteSongs({{1, song}});
  ASSERT_EQ(Run({ChooseSong(1),
                 {[this] { return AtRow(0, 1) && Status().channels[7].volumeBar == 63; },
                  [this] {
                    struct Row {
                      const char* name;
                      int row;
                      std::string number, sample, note, volume;
                      // Two colours because they can differ: the keyed-off channel has a dimmed
                      // number but a white volume, while the idle channel has both dimmed.
                      std::uint8_t numberColour, volumeColour;
                    };
                    // The sample field is 14 cells wide: a name of 13 letters leaves one dot and a
                    // name of 14 fills it.
                    const std::string dots14(14, '\xFA');
                    const Row rows[] = {
                        {"idle", 4, "O1", dots14, "\xFA\xFA\xFA", "OO", kLightGrey, kLightGrey},
                        {"13 letters", 5, "O2", "Kelvrane-Left\xFA", "C-4", "64", kWhite, kWhite},
                        {"14 letters", 6, "O3", "Kelvrane-Right", "C-4", "64", kWhite, kWhite},
                        {"command at volume 0", 7, "O4", "RainEffect\xFA\xFA\xFA\xFA",
                         "\xFA\xFA\xFA", "OO", kWhite, kWhite},
                        {"key-off", 8, "O5", dots14, "\xFA\xFA\xFA", "OO", kLightGrey, kWhite},
                    };
                    for (const Row& r : rows) {
                      SCOPED_TRACE(r.name);
                      EXPECT_EQ(Text(3, r.row, 2), r.number);
                      EXPECT_EQ(Colour(3, r.row), r.numberColour);
                      EXPECT_EQ(Text(10, r.row, 14), r.sample);
                      EXPECT_EQ(Text(25, r.row, 3), r.note);
                      EXPECT_EQ(Text(41, r.row, 2), r.volume);
                      EXPECT_EQ(Colour(41, r.row), r.volumeColour);
                    }
                    // Channel 3 is on screen row 7, as the table starts with channel 0 on row 4.
                    // "VolumeSlide" fills the 11 cells of the command field; "Vibrato" on the next
                    // row is padded with four dots.
                    EXPECT_EQ(Text(29, 7, 11), "VolumeSlide");
                    EXPECT_EQ(Text(29, 8, 11), "Vibrato\xFA\xFA\xFA\xFA");
                    EXPECT_EQ(Text(44, 8, 32), std::string(32, static_cast<char>(kDot)))
                        << "a key-off bar is unlit";
                    // Panning is right-aligned in three cells: centre is 0, shown as one O behind
                    // two dots, and surround fills the field with 128.
                    EXPECT_EQ(Text(77, 9, 3), "\xFA\xFAO");
                    EXPECT_EQ(Text(77, 10, 3), "128");
                    // A full-volume strike lights all four bands.
                    for (int k = 1; k <= 32; ++k) {
                      // The bands are 12, 10, 6 and 4 cells wide, 32 in all. Cell 12 is the last
                      // blue one, cell 22 the last light blue, cell 28 the last light grey.
                      const std::uint8_t band = k <= 12   ? kBlue
                                                : k <= 22 ? kLightBlue
                                                : k <= 28 ? kLightGrey
                                                          : kWhite;
                      // The same cell as in the colour check below: column 42 + k and row 10
                      // counted from 0 are column 43 + k and row 11 counted from 1.
                      EXPECT_EQ(Screen().CharacterAt(42 + k, 10), kSquare) << "cell " << k;
                      EXPECT_EQ(Colour(43 + k, 11), band) << "cell " << k;
                    }
                    Press(kEsc);
                  }},
                 LeaveMenu()}),
            0);
}

// One playback goes through the keys in turn. Where a key must do nothing, the step after it waits
// until the key has been taken, or the check would pass before the program had read it.
TEST_F(PlaybackTest, KeysActOnTheSoundAndTheScreen) {
  WriteSongs();
  // Song 6 has an 11-line comment; the default song four orders.
  const auto& comment = catalogue::SongByNumber(6).commentLines;
  const auto commentLine = [&](int number) {
    return Dotted(comment[static_cast<std::size_t>(number - 1)]);
  };
  // The returned condition copies the position, because the parameter is gone by the time the step
  // is polled.
  const auto at = [this](int position) {
    return [this, position] { return Playing() && Status().position == position; };
  };
  int rowOnLastOrder = 0;
  ASSERT_EQ(Run({ChooseSong(6),
                 WhenPlaying([this] { Press('+'); }),
                 {[this] { return KeysTaken(); },
                  [this] {
                    EXPECT_EQ(Playback().masterVolume, 64) << "+ at 64 changes nothing";
                    Press('-');
                  }},
                 // The player scales the meter by the volume sent: a strike reaches 62, not 63.
                 {[this] { return Status().channels[1].volumeBar == 62; },
                  [this] {
                    EXPECT_EQ(Text(60, 22, 2), "63");
                    Press('+');
                    for (int i = 0; i < 7; ++i) Press(0, screen::scan::kDown);
                  }},
                 {[this] { return KeysTaken() && Playback().commentOffset == 5; },
                  [&] {
                    EXPECT_EQ(Text(60, 22, 2), "64");
                    for (int line = 1; line <= 6; ++line) {
                      EXPECT_EQ(Text(4, 28 + line, 38), commentLine(5 + line)) << "line " << line;
                    }
                    // Again two presses more than needed, to show that the offset stops at 0.
                    for (int i = 0; i < 7; ++i) Press(0, screen::scan::kUp);
                  }},
                 {[this] { return KeysTaken() && Playback().commentOffset == 0; },
                  [&] {
                    EXPECT_EQ(Text(4, 29, 38), commentLine(1));
                    // If Left did anything here, the Right after it would not simply lead to order
                    // 1, which the next step waits for.
                    Press(0, screen::scan::kLeft);  // on order 0: nothing
                    Press(0, screen::scan::kRight);
                  }},
                 {at(1), [this] { Press(0, screen::scan::kRight); }},
                 {at(2), [this] { Press(0, screen::scan::kRight); }},
                 {at(3),
                  [&] {
                    Press(0, screen::scan::kRight);  // on the last order: nothing
                    // Nothing visible marks a key that is ignored, so the row is kept and the next
                    // step waits for the song to move two rows on. Only then does an unchanged
                    // position show that Right neither ended nor moved the song.
                    rowOnLastOrder = Status().row;
                  }},
                 {[&] { return Status().row >= rowOnLastOrder + 2; },
                  [this] {
                    EXPECT_EQ(Status().position, 3);
                    EXPECT_EQ(Text(60, 23, 3), "OO3");
                    Press(0, screen::scan::kLeft);
                    // Raises the first of the flash's three levels from its starting 14 to the 15
                    // read in the next step.
                    Press(0, 60);  // F2
                    Press('F');
                  }},
                 {[this, at] { return at(2)() && KeysTaken(); },
                  [this] {
                    EXPECT_EQ(Text(76, 25, 2), "15");
                    // On and Off share one field, On from column 72 and Off from column 75. The
                    // white word is the one in force, so F has dimmed On and lit Off; f then swaps
                    // them back.
                    EXPECT_EQ(Colour(72, 29), kLightGrey);
                    EXPECT_EQ(Colour(75, 29), kWhite);
                    Press('f');
                  }},
                 {[this] { return KeysTaken(); },
                  [this] {
                    EXPECT_EQ(Colour(72, 29), kWhite);
                    EXPECT_EQ(Colour(75, 29), kLightGrey);
                    Press(kEsc);
                  }},
                 LeaveMenu()}),
            0);
}

TEST_F(PlaybackTest, ASixLineCommentDoesNotScrollOrRedraw) {
  WriteSongs();
  ASSERT_EQ(Run({ChooseSong(5),
                 WhenPlaying([this] {
                   // A mark in the field shows whether the comment was drawn again.
                   const_cast<screen::VgaText&>(Screen()).CharacterAt(3, 28) = '#';
                   Press(0, screen::scan::kDown);
                   Press(0, screen::scan::kUp);
                   // Keys are read in the order pushed, so a volume of 63 in the next step proves
                   // that Down and Up were read before it.
                   Press('-');
                 }),
                 {[this] { return Playback().masterVolume == 63; },
                  [this] {
                    EXPECT_EQ(Playback().commentOffset, 0);
                    EXPECT_EQ(Text(4, 29, 1), "#");
                    Press(kEsc);
                  }},
                 LeaveMenu()}),
            0);
}

// Six ways to end, one for each catalogue song, so that every menu row is tried as the place to
// come back to. Each case builds its own list of steps and checks what its way of ending must
// leave behind.
TEST_F(PlaybackTest, EverySongEndsBackInTheMenuWithTheSameSongHighlighted) {
  constexpr std::uint8_t kSecondEsc = 1, kAtVolumeZero = 2, kByItself = 3;
  S3mWriter endOfList = SongWith(4, 1);
  // The pattern break on row 2 leaves the only pattern after three rows, with no further order to
  // go to, so the song ends early.
  endOfList.SetEvent(0, 2, 0, Command('C', 0));
  S3mWriter endMarker = SongWith(4, 2);
  // 255 ends the order list, so the pattern 1 behind it must not be played. If it were, the song
  // would not end after the break on row 2.
  endMarker.SetOrders({0, 255, 1});
  endMarker.SetEvent(0, 2, 0, Command('C', 0));
  S3mWriter backwardJump = SongWith(4, 2);
  backwardJump.SetOrders({0, 1});
  backwardJump.SetEvent(0, 1, 0, Command('C', 0));
  // Order 0 breaks to order 1, which jumps back to order 0 on its row 1. A jump back counts as the
  // song's end, so playback must stop and not go round again.
  backwardJump.SetEvent(1, 1, 0, Command('B', 0));
  struct Case {
    const char* name;
    int song;
    std::uint8_t how;  // 0: one Esc and the whole fade
    S3mWriter writer;
  };
  const Case cases[] = {
      {"fade-out", 2, 0, DefaultSong()},
      {"second Esc", 4, kSecondEsc, DefaultSong()},
      {"Esc at volume 0", 6, kAtVolumeZero, DefaultSong()},
      {"end of the order list", 1, kByItself, endOfList},
      {"end marker", 3, kByItself, endMarker},
      {"backward jump", 5, kByItself, backwardJump},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSongs({{c.song, c.writer}});
    // Menu entries stand three rows apart: song 1 is on row 4 and song 6 on row 19.
    const int menuRow = 3 * c.song + 1;
    // The master volume each frame of the player screen shows.
    std::vector<std::string> volumes;
    onFrame = [&](const screen::VgaText& vga) {
      // Only the player screen has 50 rows here; frames of the menu and of the loading message are
      // left out.
      if (vga.rows == 50) volumes.push_back(TextOf(vga, 60, 22, 2));
    };
    std::vector<Step> steps{ChooseSong(c.song)};
    bool menuAtOnce = false;
    // The condition holds at once, so the action runs at the next chance after the Esc and records
    // whether the menu is already there. A fade that went on would leave it false.
    const auto expectMenuNext = [&] {
      return Step{[] { return true; }, [&] { menuAtOnce = InMenuAt(menuRow); }};
    };
    if (c.how == 0) {
      steps.push_back(WhenPlaying([this, &volumes] {
        // Drops the frames from before the Esc, which show 64 as well.
        volumes.clear();
        Press(kEsc);
      }));
    } else if (c.how == kSecondEsc) {
      steps.push_back(WhenPlaying([this] { Press(kEsc); }));
      // Waiting for 60 puts the second Esc in the middle of the fade, where it has to cut it
      // short.
      steps.push_back({[this] { return Playback().masterVolume == 60; }, [this] { Press(kEsc); }});
      steps.push_back(expectMenuNext());
    } else if (c.how == kAtVolumeZero) {
      // 64 presses take the volume from 64 to 0. With nothing left to fade, a single Esc must stop
      // the song at once.
      steps.push_back(WhenPlaying([this] { PressTimes('-', 64); }));
      steps.push_back({[this] { return Playback().masterVolume == 0; }, [this] { Press(kEsc); }});
      steps.push_back(expectMenuNext());
    }
    steps.push_back({[&] { return InMenuAt(menuRow); },
                     [&] {
                       // The key and both flags must be clear again, or the Esc that ended this
                       // song would act on the menu or on the next song.
                       EXPECT_EQ(program_->LastKey(), ' ');
                       EXPECT_FALSE(Playback().fadeRequested);
                       EXPECT_FALSE(program_->AbortRequested());
                       // This holds for the songs that end by themselves too, although their last
                       // player frames still show 64.
                       EXPECT_EQ(Playback().masterVolume, 0);
                       EXPECT_EQ(Text(2, menuRow, 78), catalogue::SongByNumber(c.song).menuLine);
                       Press(kEsc);
                     }});
    ASSERT_EQ(Run(steps), 0);
    if (c.how == 0) {
      // One step a frame, each paced by the retrace: 64 down to 01, then the menu.
      std::vector<std::string> expected;
      // The expected texts have two digits with O for zero: 64, 63, ... 6O, ... 1O, O9, ... O1.
      for (int volume = 64; volume >= 1; --volume) {
        std::string digits = std::to_string(volume);
        if (digits.size() == 1) digits = "0" + digits;
        for (char& d : digits) d = d == '0' ? 'O' : d;
        expected.push_back(digits);
      }
      ASSERT_GE(volumes.size(), expected.size());
      // Frames between the Esc and the first step of the fade may still show 64, so only the last
      // 64 frames are compared. The size check above keeps this subtraction inside the vector.
      volumes.erase(volumes.begin(), volumes.end() - static_cast<long>(expected.size()));
      EXPECT_EQ(volumes, expected);
    } else if (c.how == kByItself) {
      // The count goes to 1 when the song reaches its end, whether by the list running out, the
      // end marker or the jump back.
      EXPECT_EQ(Status().loopCount, 1);
      for (const std::string& volume : volumes) EXPECT_EQ(volume, "64") << "no fade";
    } else {
      EXPECT_TRUE(menuAtOnce) << "stopped in the pass that read the Esc";
    }
  }
}

// A song that ends by itself is heard to the end of its last tick, as a render to a file
// writes it, and nothing after it: the status shows the count of 1 once that tick is heard.
TEST_F(PlaybackTest, ASongThatEndsByItselfIsHeardToTheEndOfItsLastTick) {
  S3mWriter song = SongWith(2);
  song.SetEvent(0, 0, 0, Note(S3mNote(4, 0), 1));
  // The last row strikes a note of its own, so its ticks sound unlike the ones before.
  song.SetEvent(0, 2, 1, Note(S3mNote(5, 0), 10, 64, 'C', 0));
  WriteSongs({{1, song}});
  // The same song that was written to disk is built again in memory and rendered tick by tick, to
  // give the exact samples the device should play.
  const sound::s3m::S3mBuildResult built = song.Build();
  ASSERT_TRUE(built.Ok()) << built.error;
  sound::s3m::Module module;
  ASSERT_EQ(sound::s3m::ReadS3m(built.bytes, module), sound::SoundError::kOk);
  std::unique_ptr<sound::TickRenderer> renderer;
  ASSERT_EQ(sound::TickRenderer::Create(module, {.leadIn = true}, renderer),
            sound::SoundError::kOk);
  std::vector<std::int16_t> rendered;
  // Room for the longest tick, with two samples to a frame for left and right.
  std::vector<std::int16_t> tick(static_cast<std::size_t>(sound::kMaxTickFrames) * 2);
  sound::TickStatus status;
  std::size_t lastTickStart = 0;
  // The limit on samples only keeps a song that never ends from looping for ever; the assertion
  // after the loop then fails.
  while (!renderer->SongEnded() && rendered.size() < 100'000) {
    // Overwritten on each turn, so after the loop it marks where the last tick begins.
    lastTickStart = rendered.size();
    const int frames = renderer->RenderTick(tick.data(), status);
    rendered.insert(rendered.end(), tick.begin(), tick.begin() + 2 * frames);
  }
  ASSERT_TRUE(renderer->SongEnded());
  // The last tick must hold some sound. If it were silent, a playback that cut it off could not be
  // told from one that played it out.
  ASSERT_TRUE(std::any_of(rendered.begin() + static_cast<std::ptrdiff_t>(lastTickStart),
                          rendered.end(), [](std::int16_t sample) { return sample != 0; }));

  // What the device had played by the last moment the program rested before it stopped.
  std::vector<std::int16_t> heard;
  const auto hear = [&] {
    // The device is gone once the sound is closed, so the copy taken at the last rest before that
    // is the one that stays.
    if (Device() != nullptr) heard = Device()->Samples();
  };
  ASSERT_EQ(Run({ChooseSong(1),
                 {[&] {
                    // The condition is polled at every rest, and the copy is made there because no
                    // step could name the last moment before the stop.
                    hear();
                    return InMenuAt(4);
                  },
                  [this] { Press(kEsc); }}},
                {.keepSamples = true}),
            0);
  EXPECT_EQ(Status().loopCount, 1);
  EXPECT_EQ(Status().position, 0);
  EXPECT_EQ(Status().row, 2) << "the last row stays shown";
  // std::equal below reads as many samples from heard as rendered holds, so this has to be checked
  // first.
  ASSERT_GE(heard.size(), rendered.size());
  EXPECT_TRUE(std::equal(rendered.begin(), rendered.end(), heard.begin()))
      << "the song up to the end of its last tick";
  // Whatever the device played beyond the rendered length must be zeros: neither a repeat of the
  // song nor the tail of a note.
  EXPECT_TRUE(std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(rendered.size()), heard.end(),
                          [](std::int16_t sample) { return sample == 0; }))
      << "silence after it";
}

TEST_F(PlaybackTest, AKeyOffChannelStaysSilentUntilItsNextNote) {
  // Channel 0 holds a looping note, is keyed off on row 2 and plays again on row 8; channel 1
  // only makes the song two channels wide, so every sample heard comes from channel 0.
  S3mWriter song = SongWith(2);
  song.SetEvent(0, 0, 0, Note(S3mNote(4, 0), 1));
  song.SetEvent(0, 2, 0, Note(sound::s3m::kNoteOff, 0));
  song.SetEvent(0, 8, 0, Note(S3mNote(4, 0), 1));
  song.SetEvent(0, 0, 1, Command('D', 0));
  WriteSongs({{1, song}});
  // How many samples had been played when rows 1 and 4 showed. They cut the recording into the
  // stretch with the note and the stretch after the key-off.
  std::size_t rowOneHeard = 0, rowFourHeard = 0;
  // The highest absolute sample in a range, cut to what has been recorded. An empty range gives 0.
  const auto loudest = [this](std::size_t from, std::size_t to) {
    int peak = 0;
    const auto& samples = Device()->Samples();
    for (std::size_t i = from; i < to && i < samples.size(); ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    return peak;
  };
  ASSERT_EQ(
      Run({ChooseSong(1),
           {[this] { return AtRow(0, 1); }, [&] { rowOneHeard = Device()->Samples().size(); }},
           {[this] { return AtRow(0, 4); }, [&] { rowFourHeard = Device()->Samples().size(); }},
           {[this] { return AtRow(0, 7); },
            [&] {
              EXPECT_GT(loudest(0, rowOneHeard), 0);
              // The silent stretch starts at row 4 although the key-off is on row 2, so the check
              // does not hang on the exact moment the note stops.
              EXPECT_EQ(loudest(rowFourHeard, Device()->Samples().size()), 0);
            }},
           {[this] { return AtRow(0, 9); },
            [&] {
              // The last 1000 samples are 500 stereo frames. By row 9 far more than that has been
              // played, so the subtraction cannot go below zero.
              EXPECT_GT(loudest(Device()->Samples().size() - 1000, Device()->Samples().size()), 0)
                  << "the next note is heard";
              // The first Esc starts the fade and the second cuts it short.
              Press(kEsc);
              Press(kEsc);
            }},
           LeaveMenu()},
          {.keepSamples = true}),
      0);
}

// Counts the separate flashes in the frames between row 4 and row 36 and compares them with the
// four strikes there. A strike without a lit frame, or two that run together, changes the count.
TEST_F(PlaybackTest, TheFlashLightsAFrameForEveryStrikeHeard) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;  // pressed before the counting starts
    // Writing and showing are kept apart for the case with all levels at 0: the colour is still
    // written on each strike, but black on black shows nothing.
    bool writes;                     // colour 0 is written on strikes
    bool seen;                       // and frames show it
    screen::DacColour colour;
    // A tick lasts 2.5 seconds divided by the tempo: 20 ms at 125 and 9.8 ms at 255. A flash that
    // lived for just one tick could then fall between two frames.
    std::uint8_t tempo = 125;  // at 255 a tick (9.8 ms) is shorter than a frame
  };
  // Each F7 lowers all three levels by one, so fourteen take them from 14 to 0.
  const std::vector<std::uint8_t> allDown(14, 65);  // F7 fourteen times
  const Case cases[] = {
      {"as it starts", {}, true, true, {14, 14, 14}},
      {"at the fastest tempo", {}, true, true, {14, 14, 14}, 255},
      {"with another colour", {59, 64, 64}, true, true, {13, 14, 16}},
      {"at levels 0, 0, 0", allDown, true, false, {}},
      {"after one -", {'-'}, false, false, {}},
      {"switched off", {'F'}, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S3mWriter song = DefaultSong();
    song.SetInitialTempo(c.tempo);
    WriteSongs({{1, song}});
    int episodes = 0;
    bool lastLit = false, counting = false;
    std::uint64_t dacWrites = 0;
    onFrame = [&](const screen::VgaText& vga) {
      if (!counting) return;
      // The palette is back to black whenever a frame is shown; the flash reaches the frame
      // through flashPending and flashColour alone.
      EXPECT_EQ(vga.dac[0], (screen::DacColour{0, 0, 0}));
      if (vga.flashPending) {
        EXPECT_EQ(vga.flashColour, c.colour);
      }
      // Counts only the change from dark to lit, so a flash that spans several frames counts once.
      if (vga.flashPending && !lastLit) ++episodes;
      lastLit = vga.flashPending;
    };
    ASSERT_EQ(Run({ChooseSong(1),
                   WhenPlaying([&] {
                     for (std::uint8_t key : c.keys) Press(key);
                   }),
                   {[this] { return KeysTaken() && AtRow(0, 4); },
                    [&] {
                      // Row 4 lies between the strikes of rows 0 and 8, and the keys have been
                      // taken by then. Counting thus starts with the settings in force and without
                      // the first strike's flash.
                      counting = true;
                      dacWrites = Screen().dacGeneration;
                    }},
                   // The strikes of rows 8, 16, 24 and 32 are heard before row 36.
                   {[this] { return AtRow(0, 36); },
                    [&] {
                      counting = false;
                      // The generation grows with palette writes, so it tells a colour that was
                      // written from one that was not, even if no frame showed it.
                      EXPECT_EQ(Screen().dacGeneration > dacWrites, c.writes);
                      Press(kEsc);
                    }},
                   LeaveMenu()}),
              0);
    EXPECT_EQ(episodes, c.seen ? 4 : 0);
  }
}

TEST_F(PlaybackTest, TheClocksCountChangesOfTheSecond) {
  WriteSongs();
  // Moves the test's wall clock and carries into the minutes. The hours need no carry, as the test
  // adds 64 seconds in all to 13:45:O7.
  const auto secondLater = [this](int seconds) {
    int total = clock_.time.second + seconds;
    clock_.time.minute += total / 60;
    clock_.time.second = total % 60;
  };
  int changes = 0;
  ASSERT_EQ(Run({ChooseSong(2),
                 WhenPlaying([&] {
                   EXPECT_EQ(Text(60, 29, 5), "OO:OO");
                   secondLater(1);
                 }),
                 {[this] { return Text(60, 29, 5) == "OO:O1"; },
                  [&] {
                    EXPECT_EQ(Text(54, 34, 8), "13:45:O8");
                    // A pass that spans five seconds counts one.
                    secondLater(5);
                  }},
                 {[this] { return Text(60, 29, 5) == "OO:O2"; },
                  [&] {
                    EXPECT_EQ(Text(54, 34, 8), "13:45:13");
                    changes = 2;
                  }},
                 {[&] {
                    if (Text(60, 29, 5) == "O1:OO") return true;
                    // The condition drives the clock itself, one second at each poll, and stops at
                    // 60 changes. If one change were missed, the counter would never reach O1:OO.
                    if (changes < 60) {
                      ++changes;
                      secondLater(1);
                    }
                    return false;
                  },
                  [&] {
                    // Reaching O1:OO with fewer changes would mean that one had been counted
                    // twice.
                    EXPECT_EQ(changes, 60);
                    // Wednesday puts its bracket on column 72, Sunday on 69 with spaces after.
                    EXPECT_EQ(Text(54, 33, 19), "12/16/26-Wednesday)");
                    EXPECT_EQ(Colour(72, 33), kLightBlue);
                    // The shorter day name ends three columns earlier, so the spaces checked in
                    // the next step are needed to wipe the "ay)" left over from Wednesday.
                    clock_.date = {.year = 2005, .month = 1, .day = 2, .weekday = 0};
                  }},
                 {[this] { return Text(63, 33, 6) == "Sunday"; },
                  [&] {
                    EXPECT_EQ(Text(54, 33, 19), "O1/O2/56-Sunday)   ");
                    EXPECT_EQ(Colour(69, 33), kLightBlue);
                    Press(kEsc);
                  }},
                 LeaveMenu()}),
            0);
}

TEST_F(PlaybackTest, AnEscThatCutTheStartUpFadeShortDoesNotStopTheFirstSong) {
  WriteSongs();
  // The first idle moment is inside the start-up fade-out, which reads the Esc.
  ASSERT_EQ(Run({{[] { return true; }, [this] { Press(kEsc); }},
                 ChooseSong(1),
                 WhenPlaying([this] {
                   // The Esc at the start was read by the fade and raised the abort request. Had
                   // it stayed up, the song would have been stopped as it began.
                   EXPECT_FALSE(program_->AbortRequested());
                   Press(kEsc);
                   Press(kEsc);
                 }),
                 LeaveMenu()}),
            0);
}

TEST_F(PlaybackTest, TwoPlaybacksInARowStartAfresh) {
  WriteSongs();
  // The state and the screen are both checked, so a value that was reset but not drawn again fails
  // too.
  const auto startsAfresh = [this] {
    EXPECT_EQ(Playback().masterVolume, 64);
    EXPECT_EQ(Playback().flash, BassDrumFlash{});
    EXPECT_EQ(Playback().commentOffset, 0);
    EXPECT_EQ(Text(76, 25, 2), "14");
    EXPECT_EQ(Colour(72, 29), kWhite);
    EXPECT_EQ(Text(4, 29, 38), Dotted(catalogue::SongByNumber(6).commentLines[0]));
  };
  ASSERT_EQ(Run({ChooseSong(6),
                 WhenPlaying([this, startsAfresh] {
                   startsAfresh();
                   // These keys move every setting that startsAfresh checks away from its start:
                   // the volume, a colour level, the flash switch and the comment offset. The Esc
                   // then fades the volume to 0, and the second playback must undo all of it.
                   Press('-');
                   Press(59);
                   Press('F');
                   Press(0, screen::scan::kDown);
                   Press(kEsc);
                 }),
                 {[this] { return InMenuAt(19); }, [this] { Press(kEnter); }},
                 WhenPlaying([this, startsAfresh] {
                   startsAfresh();
                   Press(kEsc);
                   Press(kEsc);
                 }),
                 LeaveMenu()}),
            0);
}

// The break key, and the end asked for from outside (SIGTERM, a hang-up), which leaves no mark.
TEST_F(PlaybackTest, TheBreakKeyAndAnEndFromOutsideStopTheSound) {
  struct Case {
    const char* name;
    int signal;  // 0: the break key
    // An end by a signal gives 128 plus its number: 15 for SIGTERM makes 143, 1 for SIGHUP makes
    // 129.
    int status;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"break key", 0, 255, {"^C"}},
      {"SIGTERM", SIGTERM, 143, {}},
      {"hang-up", SIGHUP, 129, {}},
  };
  WriteSongs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No step follows to leave the menu, as the program has to end from within the song with the
    // given status.
    EXPECT_EQ(Run({ChooseSong(1), WhenPlaying([this, &c] {
                     if (c.signal == 0) {
                       frontEnd_->RequestBreakAfterFrames(0);
                     } else {
                       frontEnd_->RequestEndAfterFrames(0, c.signal);
                     }
                   })}),
              c.status);
    std::vector<std::string> lines;
    for (const frontend::ConsoleLine& line : frontEnd_->ConsoleLines()) lines.push_back(line.text);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(program_->Sound().Device(), nullptr) << "the sound system was closed";
  }
}

TEST_F(PlaybackTest, ASoundErrorAtTheStartEndsWithItsMessage) {
  struct Case {
    const char* name;
    bool failOpen;
    bool damaged;
    std::string line;
  };
  const Case cases[] = {
      {"no device", true, false, "MIDAS Error: Sound Device hardware failure"},
      {"not a module", false, true, "MIDAS Error: Invalid module file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so one case's damage does not reach another.
    WriteSongs();
    if (c.damaged) {
      // Cutting the file to nothing and growing it back leaves zeros at the size the catalogue
      // expects. The size alone therefore gives nothing away, and the error has to come from
      // reading the module.
      fs::resize_file(folder_ / "DATA.S3M", 0);
      fs::resize_file(folder_ / "DATA.S3M", catalogue::SongByNumber(3).expectedSize);
    }
    EXPECT_EQ(Run({ChooseSong(c.damaged ? 3 : 1)}, {.failOpen = c.failOpen}), 1);
    ASSERT_EQ(frontEnd_->ConsoleLines().size(), 1u);
    EXPECT_EQ(frontEnd_->ConsoleLines()[0].text, c.line);
    // The program must end on a 25-row screen and not on the 50-row page of the player.
    EXPECT_EQ(Screen().rows, 25);
    EXPECT_EQ(program_->Sound().Device(), nullptr);
  }
}

// A pass that would draw what is shown already is rested through: the passes come only at the
// ticks that change something, yet every screen row goes through the same pictures, in the same
// order and at most a tick and a frame later, as when a pass comes every millisecond.
TEST_F(PlaybackTest, TicksThatChangeNothingShownAreRestedThrough) {
  // Notes every row at first; then sparse ones with a slide, and at last rows where nothing
  // but the row number moves.
  S3mWriter data = SongWith(3, 2);
  for (int row = 0; row < 16; ++row) {
    data.SetEvent(0, row, 0, Note(S3mNote(4, row % 12), 1));
    data.SetEvent(0, row, 2, Note(S3mNote(5, 0), 3));
  }
  // The break on row 15 leaves the busy pattern after its 16 rows, so most of the watched time
  // falls in the sparse one.
  data.SetEvent(0, 15, 1, Command('C', 0x00));
  for (int row = 0; row < 24; row += 8) {
    data.SetEvent(1, row, 1, Note(S3mNote(4, 0), 2));
    data.SetEvent(1, row + 1, 1, Command('D', 0x04));  // a slide changes the volume every tick
  }
  WriteSongs({{3, data}});
  constexpr std::uint64_t kWatched = 8'000'000;  // of song, from the first frame of the screen

  struct Watch {
    // A picture is added only when it differs from the one before, so the lists can be compared
    // although the two runs draw a different number of times.
    std::array<std::vector<std::string>, 50> rows;       // each screen row's pictures, in order
    std::array<std::vector<std::uint64_t>, 50> shownAt;  // when each first showed
    int passes = 0;
    std::uint64_t microseconds = 0;
  };
  // Plays the song once with rests no longer than the given limit and records what each screen row
  // showed and when. Times count from the first 50-row frame, which makes two runs comparable.
  const auto watch = [&](std::uint64_t longestRest) {
    Watch seen;
    longestRest_ = longestRest;
    std::optional<std::uint64_t> start;
    int idlesAtStart = 0;
    onFrame = [&](const screen::VgaText& vga) {
      if (vga.rows != 50 || (start && clock_.microseconds - *start > kWatched)) return;
      if (!start) {
        start = clock_.microseconds;
        // idles_ is taken here so that the rests during the menu and the loading do not count as
        // passes of the player.
        idlesAtStart = idles_;
      }
      for (int row = 0; row < 50; ++row) {
        // A screen row is 80 cells of two bytes, character and attribute, so a change of colour
        // alone makes a new picture.
        std::string picture(reinterpret_cast<const char*>(vga.textMemory.data()) + row * 160, 160);
        auto& pictures = seen.rows[static_cast<std::size_t>(row)];
        if (pictures.empty() || pictures.back() != picture) {
          pictures.push_back(picture);
          seen.shownAt[static_cast<std::size_t>(row)].push_back(clock_.microseconds - *start);
        }
      }
      // Overwritten at each frame, so the values of the last frame inside the watched time remain.
      seen.passes = idles_ - idlesAtStart;
      seen.microseconds = clock_.microseconds - *start;
    };
    // Both runs must start from the same clock value, or ticks and frames would fall differently
    // in the second one.
    clock_.microseconds = 0;
    heardUntil_ = 0;
    EXPECT_EQ(Run({ChooseSong(3),
                   {[&] { return start && clock_.microseconds - *start > kWatched; },
                    [&] { PressTimes(kEsc, 2); }},
                   LeaveMenu()},
                  {.framesAhead = 6144}),  // as the sound card's buffer holds
              0);
    return seen;
  };
  // The yardstick: with a pass every millisecond no change on the screen can wait long to be
  // drawn.
  const Watch everyMillisecond = watch(1000);
  // No limit, so each rest lasts as long as the text layer asks.
  const Watch resting = watch(UINT64_MAX);

  // 20,000 microseconds for a tick at tempo 125 and 14,286 for a frame at 70 Hz, together 34,286.
  constexpr std::uint64_t kTickAndFrame = 20'000 + 14'286;
  for (std::size_t row = 0; row < 50; ++row) {
    // An assertion and not an expectation: equal lists also mean equally many times, which the
    // loop below relies on for its index.
    ASSERT_EQ(resting.rows[row], everyMillisecond.rows[row]) << "screen row " << row + 1;
    // The first picture of each row is skipped, since it is taken at the first frame and its time
    // is 0 in both runs.
    for (std::size_t k = 1; k < resting.shownAt[row].size(); ++k) {
      EXPECT_LE(resting.shownAt[row][k], everyMillisecond.shownAt[row][k] + kTickAndFrame)
          << "screen row " << row + 1 << ", picture " << k;
    }
  }
  // Index 5 is screen row 6, the third channel, which is struck on each of the first 16 rows. A
  // still screen would make the comparison above pass without showing anything.
  EXPECT_GT(everyMillisecond.rows[5].size(), 20u) << "the channel rows moved";
  // At tempo 125 a tick lasts 20 ms.
  const auto ticks = static_cast<int>(resting.microseconds / 20'000);
  // Eight seconds hold up to 400 ticks, so there must be fewer than 300 passes, which a pass at
  // every tick would exceed.
  EXPECT_LT(resting.passes, ticks * 3 / 4) << "passes over " << ticks << " ticks";
  // The lower bound, 100 passes for 400 ticks, catches a program that rests through ticks it
  // should have drawn.
  EXPECT_GT(resting.passes, ticks / 4);
}

}  // namespace
}  // namespace orvesta::driver
