/*
 * Checks the channel table by drawing rows onto the fixture's page and reading back characters and
 * colours. Expected positions come from the field table in PlayerScreenFields.h, while expected
 * contents are spelled out, with an underscore for a dot, # for a lit bar cell and one hex digit
 * for a cell's colour. The tests go from the activity rule through single rows and their limits to
 * a table grown past 16 rows. The page is not cleared between the cases of one test, so cases
 * either use rows of their own or overwrite the same one.
 */
#include <array>
#include <string>

#include "display/ChannelRow.h"
#include "display/PlayerScreenFields.h"
#include "display/tests/PlayerScreenFixture.h"

namespace orvesta::display {
namespace {

using field::kChannelFields;

// The bar's colours do not depend on what is lit: blue, light blue, light grey, white.
const std::string kBandColours =
    std::string(12, '1') + std::string(10, '9') + std::string(6, '7') + std::string(4, 'F');

// lit has to be 0 to 32, the bar's width: a larger value makes 32 - lit negative, which the cast
// turns into a huge length.
std::string Bar(int lit) {
  return std::string(static_cast<std::size_t>(lit), '#') +
         std::string(static_cast<std::size_t>(32 - lit), '_');
}

class ChannelRowTest : public PlayerScreenFixture {
 protected:
  // The base fixture is set up first; the note names are filled here because DrawChannelRow looks
  // its note texts up in them, and named notes such as F-4 are expected below.
  void SetUp() override {
    PlayerScreenFixture::SetUp();
    BuildNoteNames(noteNames);
  }
  NoteNames noteNames;
};

// Uses no fixture, since IsChannelActive only looks at the data and draws nothing.
TEST(ChannelActivity, NeedsSoundOrACommandAndNoKeyOff) {
  struct Case {
    std::uint8_t note, volume;
    std::string_view command;
    bool active;
  };
  // Either a volume above 0 or a command name is enough, but note 254, the key-off, overrides
  // both. Note 0 is an ordinary note here, so with volume 40 it counts as active.
  const Case cases[] = {
      {0x45, 0, "", false}, {0x45, 1, "", true},        {0x45, 0, "Vibrato", true},
      {254, 63, "", false}, {254, 0, "Vibrato", false}, {0, 40, "", true},
  };
  for (const Case& c : cases) {
    ChannelRowData channel;
    channel.note = c.note;
    channel.volume = c.volume;
    channel.commandName = c.command;
    EXPECT_EQ(IsChannelActive(channel), c.active)
        << "note " << int{c.note} << " volume " << int{c.volume} << " command '" << c.command
        << "'";
  }
}

// Each case has its own channel index and so its own row. Together they show that the fields do
// not switch as one: a command at volume 0 lights the number and the name but leaves the note as
// dots, and a key-off with a command shows the command and a white volume beside a grey channel
// number.
TEST_F(ChannelRowTest, EveryFieldAtItsColumnsInItsColours) {
  struct Case {
    const char* name;
    int index;
    ChannelRowData channel;
    std::array<std::string, 8> cells;    // in the order of kChannelFields
    std::array<std::string, 8> colours;  // the bar's colours are checked on their own
  };
  // Note bytes are octave * 16 + semitone: 0x45 is octave 4, semitone 5, shown as F-4, and 0x7B is
  // B-7, while semitone 12 in 0x0C has no name. The idle case still lights 10 bar cells for a
  // volumeBar of 20; only the key-off cases empty the bar.
  const Case cases[] = {
      {"idle: nothing sounds, no command",
       0,
       {.note = 0x45,
        .instrument = 3,
        .volume = 0,
        .volumeBar = 20,
        .sampleName = "Kick",
        .panning = -5},
       {"O1", "O3", "______________", "___", "___________", "OO", Bar(10), "_-5"},
       {"77", "77", "88888888888888", "888", "88888888888", "77", "", "877"}},
      {"playing a note with a command",
       1,
       {.note = 0x45,
        .instrument = 10,
        .volume = 40,
        .volumeBar = 63,
        .commandName = "Vibrato",
        .sampleName = "Bass Drum",
        .panning = 0},
       {"O2", "1O", "Bass_Drum_____", "F-4", "Vibrato____", "4O", Bar(32), "__O"},
       {"FF", "FF", "FFFF8FFFF88888", "FFF", "FFFFFFF8888", "FF", "", "88F"}},
      {"a command at volume 0 is active but shows no note",
       2,
       {.note = 0x45,
        .instrument = 2,
        .volume = 0,
        .volumeBar = 0,
        .commandName = "Slide Up",
        .sampleName = "Snare",
        .panning = -64},
       {"O3", "O2", "Snare_________", "___", "Slide_Up___", "OO", Bar(0), "-64"},
       {"FF", "FF", "FFFFF888888888", "888", "FFFFF8FF888", "FF", "", "FFF"}},
      {"key-off with a command: idle numbers, the command shown, nothing lit",
       3,
       {.note = 254,
        .instrument = 4,
        .volume = 30,
        .volumeBar = 40,
        .commandName = "Patt. Break",
        .sampleName = "Hat",
        .panning = 64},
       {"O4", "O4", "______________", "___", "Patt._Break", "OO", Bar(0), "_64"},
       {"77", "77", "88888888888888", "888", "FFFFF8FFFFF", "FF", "", "877"}},
      {"key-off without a command",
       4,
       {.note = 254,
        .instrument = 4,
        .volume = 30,
        .volumeBar = 40,
        .sampleName = "Hat",
        .panning = 10},
       {"O5", "O4", "______________", "___", "___________", "OO", Bar(0), "_1O"},
       {"77", "77", "88888888888888", "888", "88888888888", "77", "", "877"}},
      {"full volume 63 shows 64; a 13-character name gets one dot; no note yet is C-0",
       9,
       {.note = 0,
        .instrument = 7,
        .volume = 63,
        .volumeBar = 1,
        .sampleName = "Thirteen Char",
        .panning = 128},
       {"1O", "O7", "Thirteen_Char_", "C-0", "___________", "64", Bar(1), "128"},
       {"FF", "FF", "FFFFFFFF8FFFF8", "FFF", "88888888888", "FF", "", "FFF"}},
      {"a 14-character name fills the field",
       15,
       {.note = 0x7B,
        .instrument = 12,
        .volume = 7,
        .volumeBar = 2,
        .sampleName = "Fourteen Chars"},
       {"16", "12", "Fourteen_Chars", "B-7", "___________", "O7", Bar(1), "__O"},
       {"FF", "FF", "FFFFFFFF8FFFFF", "FFF", "88888888888", "FF", "", "88F"}},
      {"instrument 0 has no name; an unnamed note is three blanks",
       5,
       {.note = 0x0C, .instrument = 0, .volume = 10, .volumeBar = 3, .sampleName = ""},
       {"O6", "OO", "______________", "   ", "___________", "1O", Bar(2), "__O"},
       {"FF", "FF", "88888888888888", "FFF", "88888888888", "FF", "", "88F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawChannelRow(text, c.index, c.channel, noteNames);
    // Index 0 is on row 4, so index 15 is checked on row 19, the last of the image's table.
    const int row = field::kChannelNumber.row + c.index;
    for (std::size_t f = 0; f < kChannelFields.size(); ++f) {
      const ScreenField& place = kChannelFields[f];
      EXPECT_EQ(Cells(place.column, row, place.width), c.cells[f]) << place.label;
      // No two channel fields start at the same column, so the column identifies the bar. Its
      // colours are compared with the bands in every case, which is why the case table leaves that
      // entry empty.
      const bool bar = place.column == field::kVolumeBar.column;
      EXPECT_EQ(Colours(place.column, row, place.width), bar ? kBandColours : c.colours[f])
          << place.label;
    }
  }
}

// The name has 17 characters and the field 11. The check reads one cell more than the field, so it
// also sees that the table's separator after it survives.
TEST_F(ChannelRowTest, CommandNamesAreCutAtTheFieldsEnd) {
  ChannelRowData channel{.volume = 20, .commandName = "Set Global Volume"};
  DrawChannelRow(text, 0, channel, noteNames);
  const ScreenField& command = field::kCommandName;
  EXPECT_EQ(Cells(command.column, command.row, command.width + 1), "Set_Global_|");
}

TEST_F(ChannelRowTest, LitBarCellsAreHalfTheBarValueRoundedUp) {
  struct Case {
    std::uint8_t volumeBar;
    int lit;
  };
  // The band edges: the last blue, light-blue and light-grey cells and the first after them.
  const Case cases[] = {{0, 0},   {1, 1},   {2, 1},   {3, 2},   {23, 12}, {24, 12}, {25, 13},
                        {44, 22}, {45, 23}, {56, 28}, {57, 29}, {62, 31}, {63, 32}};
  // All cases redraw the same row, so each result also depends on the bar rewriting its full
  // width. Rounding up means 23 and 24 both light 12 cells and 25 lights 13.
  for (const Case& c : cases) {
    ChannelRowData channel{.volume = 40, .volumeBar = c.volumeBar};
    DrawChannelRow(text, 6, channel, noteNames);
    const ScreenField& bar = field::kVolumeBar;
    EXPECT_EQ(Cells(bar.column, bar.row + 6, bar.width), Bar(c.lit))
        << "volumeBar " << int{c.volumeBar};
    EXPECT_EQ(Colours(bar.column, bar.row + 6, bar.width), kBandColours)
        << "volumeBar " << int{c.volumeBar};
  }
}

// Every field is given something to show, with a name of the full 14 characters and a bar of 32
// lit cells, so a write running past its field would turn up among the changed cells.
TEST_F(ChannelRowTest, WritesOnlyTheFieldsOfItsOwnRow) {
  ChannelRowData busy{.note = 0x45,
                      .instrument = 1,
                      .volume = 63,
                      .volumeBar = 63,
                      .commandName = "Vibrato",
                      .sampleName = "Fourteen Chars",
                      .panning = -64};
  DrawChannelRow(text, 7, busy, noteNames);
  for (const std::string& cell : ChangedCells()) {
    // A changed cell is named as "column,row", both 1-based like the field table, so the two
    // halves compare directly with it.
    const int comma = static_cast<int>(cell.find(','));
    const int column = std::stoi(cell.substr(0, static_cast<std::size_t>(comma)));
    const int row = std::stoi(cell.substr(static_cast<std::size_t>(comma) + 1));
    bool inField = false;
    for (const ScreenField& place : kChannelFields) {
      // The end is exclusive: a field at column 3 with width 2 covers columns 3 and 4.
      inField = inField || (column >= place.column && column < place.column + place.width);
    }
    EXPECT_TRUE(row == field::kChannelNumber.row + 7 && inField)
        << "changed outside the row's fields: " << cell;
  }
}

TEST_F(ChannelRowTest, ChannelsBeyondTheSixteenthDrawNothing) {
  ChannelRowData busy{.note = 0x45,
                      .instrument = 1,
                      .volume = 63,
                      .volumeBar = 63,
                      .commandName = "Vibrato",
                      .sampleName = "Kick",
                      .panning = 0};
  // 16 is the first index past the default table, and -1 would land on row 3, above the first
  // channel.
  for (int index : {16, 17, 31, -1}) {
    DrawChannelRow(text, index, busy, noteNames);
    EXPECT_TRUE(ChangedCells().empty()) << "channel index " << index;
  }
}

TEST(ChannelTableRows, EveryChannelOnlyWhereThePageHasTheRoom) {
  struct Case {
    int channels;
    int rowsShowable;
    int tableRows;
  };
  // Growing needs 50 + channels - 16 rows: 17 channels need 51 and 32 need 66. One row short gives
  // the image's 16 rows, not a partly grown table.
  for (const Case& c : {
           Case{4, 200, 16},                    // the image's table, whatever the room
           Case{16, 200, 16},                   // a full table needs no more
           Case{17, 51, 17},                    // one row added
           Case{17, 50, 16},                    // no room for it: the groups
           Case{20, 54, 20}, Case{32, 66, 32},  // the most a song has
           Case{32, 65, 16}, Case{20, 0, 16},   // a terminal too narrow to show anything
       }) {
    EXPECT_EQ(ChannelTableRows(c.channels, c.rowsShowable), c.tableRows)
        << c.channels << " channels, " << c.rowsShowable << " rows";
  }
}

TEST_F(ChannelRowTest, AGrownTableMovesTheImageUnderItDownAndDrawsItsRowsAsTheImageDoes) {
  // The page needs its 54 rows, the image's 50 and the 4 added, before the table grows, because
  // the image's last row moves to row 54.
  text.SetTextMode8x8(54);
  GrowChannelTable(vga, 20);
  // Rows are compared as raw bytes, a character and a colour for each cell, so a wrong colour
  // fails as well as a wrong character.
  const auto imageRow = [this](int row) {  // 1-based
    return std::string(image.begin() + (row - 1) * screen::kRowBytes,
                       image.begin() + row * screen::kRowBytes);
  };
  const auto pageRow = [this](int row) {
    return std::string(vga.textMemory.begin() + (row - 1) * screen::kRowBytes,
                       vga.textMemory.begin() + row * screen::kRowBytes);
  };
  for (int row = 1; row <= 19; ++row) EXPECT_EQ(pageRow(row), imageRow(row)) << "row " << row;
  // Image row 20, the table's bottom frame, and all below it must be found 4 rows further down.
  for (int row = 20; row <= 50; ++row) {
    EXPECT_EQ(pageRow(row + 4), imageRow(row)) << "image row " << row;
  }
  // Numbers follow the screen's style with the letter O for zero, so channel 20 reads 2O.
  const std::array<std::string, 4> numbers = {"17", "18", "19", "2O"};
  for (int k = 0; k < 4; ++k) {
    std::string expected = imageRow(19);
    // Column 3 starts at byte (3 - 1) * 2 = 4. Only the two character bytes are replaced, so the
    // colours must still be those of row 19.
    expected[2 * 2] = numbers[static_cast<std::size_t>(k)][0];  // columns 3 and 4
    expected[3 * 2] = numbers[static_cast<std::size_t>(k)][1];
    EXPECT_EQ(pageRow(20 + k), expected) << "added row " << k + 1;
  }

  // The last channel's row is drawn in the added rows; the frame under them stays.
  const ChannelRowData busy{.note = 0x45, .instrument = 1, .volume = 63, .sampleName = "Kick"};
  DrawChannelRow(text, 19, busy, noteNames, 0, 20);
  // Index 20 would fall on row 24, where the moved frame now is, so a table of 20 rows has to
  // refuse it.
  DrawChannelRow(text, 20, busy, noteNames, 0, 20);
  // The literal is split because a hex escape takes every hex digit that follows: joined, the 2 of
  // 2O would become part of the escape.
  EXPECT_EQ(Cells(1, 23, 24),
            "|\xF9"
            "2O\xF9|O1|Kick__________|");
  EXPECT_EQ(pageRow(24), imageRow(20)) << "no 21st channel in a table of 20";
}

}  // namespace
}  // namespace orvesta::display
