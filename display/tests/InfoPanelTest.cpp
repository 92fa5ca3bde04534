/*
 * Checks the information panel on the test screen: the song's facts, the playing values, the
 * master volume and the date, along with the count of used samples. Each drawing test calls one
 * Draw function and reads its fields back with CellsOf and ColoursOf, often with a cell or two
 * beyond the field, so that damage to brackets and neighbours is seen. Some tests run SetUp again
 * between cases, because leftovers of an earlier drawing would change what is read. Underscores
 * stand for dots and the letter O for most zeros.
 */
#include <array>
#include <string>
#include <vector>

#include "display/InfoPanel.h"
#include "display/PlayerScreenFields.h"
#include "display/tests/PlayerScreenFixture.h"

namespace orvesta::display {
namespace {

using InfoPanelTest = PlayerScreenFixture;
using namespace std::string_literals;

TEST(SamplesUsed, CountsTheEntriesThatAreOneWithinTheInstrumentCount) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> used;
    int instrumentCount;
    std::uint16_t count;
  };
  // The flag is compared with 1, not tested for non-zero, so of {1, 2, 255, 1} just two entries
  // count. The instrument count sets the limit even where the list is longer.
  const Case cases[] = {
      {"every instrument used", {1, 1, 1, 1}, 4, 4},
      {"unused instruments are not counted", {1, 0, 1, 0, 0}, 5, 2},
      {"entries past the instrument count are not read", {1, 1, 1, 1}, 2, 2},
      {"only the value 1 means used", {1, 2, 255, 1}, 4, 2},
      {"no instruments", {1, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountSamplesUsed(c.used, c.instrumentCount), c.count) << c.name;
  }
}

TEST_F(InfoPanelTest, SongFactsFillTheirFieldsAndLeaveTheImageAround) {
  // 28 stored bytes: spaces and zero padding become dots, the 28th byte never shows.
  const std::string name = "Deep  Blue\0Sea"s + std::string(13, '\0') + "X";
  // The s suffix keeps the zero inside the name, where a plain literal would end. The parts add up
  // to 14 + 13 + 1 = 28, which puts the X in the byte that must not show.
  ASSERT_EQ(name.size(), 28u);
  DrawSongFacts(text, {.songName = name,
                       .songLength = 24,
                       .patternCount = 10,
                       .samplesUsed = 7,
                       .composer = "Dravik/Kelvrane",
                       .fileName = "DATA.S3M"});

  // Positions count from 0, so a length of 24 gives 23 as the highest, and ten patterns give 9.
  // The cells before the slash belong to the playing values and still hold the image's dots.
  EXPECT_EQ(CellsOf(field::kPosition, field::kLastPosition, 1), "(___/O23)")
      << "highest order position";
  EXPECT_EQ(ColoursOf(field::kLastPosition), "FFF");
  EXPECT_EQ(CellsOf(field::kPattern, field::kLastPattern, 1), "(__/O9)") << "highest pattern";
  EXPECT_EQ(ColoursOf(field::kLastPattern), "FF");
  EXPECT_EQ(CellsOf(field::kSamplesUsed, 1), "(O7)") << "samples used";
  EXPECT_EQ(ColoursOf(field::kSamplesUsed), "FF");

  EXPECT_EQ(CellsOf(field::kSongName, 1, 2), "(Deep__Blue_Sea_____________) ");
  EXPECT_EQ(ColoursOf(field::kSongName, 0, 1),
            "FFFF88FFFF8FFF8888888888888"
            "9");
  EXPECT_EQ(CellsOf(field::kComposer, 1), "(Dravik/Kelvrane_____)");
  EXPECT_EQ(ColoursOf(field::kComposer), std::string(15, 'F') + "88888");
  // The name starts at column 15 and the extension, with its full stop, at column 23, so a short
  // name leaves the image's dots between them.
  EXPECT_EQ(CellsOf(field::kFileName, field::kFileExtension, 1), "(DATA____.S3M)");
  EXPECT_EQ(ColoursOf(field::kFileName, field::kFileExtension), "FFFF8888FFFF");
  EXPECT_EQ(TextColour(), 0x0F);
}

TEST_F(InfoPanelTest, SongNamesOfEveryLength) {
  struct Case {
    const char* name;
    std::string songName;
    std::string cells;  // the field and its closing bracket
  };
  // The 28th character, 'B', would fall on the closing bracket if it were drawn. "Short" arrives
  // as five characters without padding, and the other 22 cells must still be filled with dots.
  const Case cases[] = {
      {"27 characters fill the field", std::string(27, 'A') + "B", std::string(27, 'A') + ")"},
      {"a name kept shorter than its 28 bytes ends in dots", "Short",
       "Short" + std::string(22, '_') + ")"},
      {"a name of blanks only", std::string(28, ' '), std::string(27, '_') + ")"},
  };
  for (const Case& c : cases) {
    DrawSongFacts(
        text, {.songName = c.songName, .songLength = 1, .patternCount = 1, .fileName = "A.S3M"});
    EXPECT_EQ(CellsOf(field::kSongName, 0, 1), c.cells) << c.name;
    EXPECT_EQ(ColoursOf(field::kSongName, 0, 1).back(), '9') << c.name;
  }
}

// An eight-character name fills its field and meets the extension without a gap; "A" leaves seven
// dots.
TEST_F(InfoPanelTest, FileNameExtensionSitsAtTheFieldsEnd) {
  struct Case {
    const char* fileName;
    const char* cells;  // the name and the extension
  };
  const Case cases[] = {
      {"DATA.S3M", "DATA____.S3M"},
      {"KELVRANE.S3M", "KELVRANE.S3M"},
      {"A.S3M", "A_______.S3M"},
  };
  for (const Case& c : cases) {
    SetUp();  // the image's dots between the parts are what a fresh screen shows
    DrawSongFacts(text,
                  {.songName = "", .songLength = 1, .patternCount = 1, .fileName = c.fileName});
    EXPECT_EQ(CellsOf(field::kFileName, field::kFileExtension), c.cells) << c.fileName;
  }
}

TEST_F(InfoPanelTest, PanelValuesInTheirFormsAndWhite) {
  struct Case {
    PanelValues values;
    // position, pattern, row, speed, tempo, red, green, blue
    std::array<const char*, 8> cells;
  };
  // Flash levels that a case leaves out default to 0 and are expected as OO.
  const Case cases[] = {
      {{.position = 0,
        .pattern = 0,
        .row = 0,
        .speed = 6,
        .tempo = 125,
        .flashRed = 14,
        .flashGreen = 14,
        .flashBlue = 14},
       {"OOO", "OO", "OO", "O6", "125", "14", "14", "14"}},
      {{.position = 23,
        .pattern = 9,
        .row = 63,
        .speed = 31,
        .tempo = 255,
        .flashRed = 0,
        .flashGreen = 63,
        .flashBlue = 7},
       {"O23", "O9", "63", "31", "255", "OO", "63", "O7"}},
      {{.position = 100, .pattern = 10, .row = 10, .speed = 1, .tempo = 32, .flashRed = 10},
       {"1OO", "1O", "1O", "O1", "O32", "1O", "OO", "OO"}},
  };
  // Must keep the order of the cells in each case, since both are read with the same index.
  constexpr std::array kPlaces{field::kPosition,   field::kPattern,  field::kRow,
                               field::kSpeed,      field::kTempo,    field::kFlashRed,
                               field::kFlashGreen, field::kFlashBlue};
  for (const Case& c : cases) {
    // An odd colour beforehand shows that the panel sets white itself and does not rely on what
    // was left.
    text.SetTextColour(5);
    DrawPanelValues(text, c.values);
    for (std::size_t k = 0; k < kPlaces.size(); ++k) {
      const ScreenField& p = kPlaces[k];
      EXPECT_EQ(CellsOf(p), c.cells[k]) << p.label;
      EXPECT_EQ(ColoursOf(p), std::string(static_cast<std::size_t>(p.width), 'F')) << p.label;
    }
  }
  // Checked after the last case, position 100 and pattern 10: the dots behind the slash are the
  // image's, as only DrawSongFacts writes the highest values.
  EXPECT_EQ(CellsOf(field::kPosition, field::kLastPosition, 1), "(1OO/___)")
      << "the highest position is not the panel's";
  EXPECT_EQ(CellsOf(field::kPattern, field::kLastPattern, 1), "(1O/__)");
}

TEST_F(InfoPanelTest, MasterVolumeInItsBrackets) {
  // The first pair fixes the type of the list and the bare braces follow it; the volume is
  // therefore an int and needs the cast below.
  for (const auto& [volume, shown] : {std::pair{64, "(64)"}, {9, "(O9)"}, {0, "(OO)"}}) {
    text.SetTextColour(5);
    DrawMasterVolume(text, static_cast<std::uint8_t>(volume));
    EXPECT_EQ(CellsOf(field::kMasterVolume, 1), shown);
    EXPECT_EQ(ColoursOf(field::kMasterVolume, 1), "9FF9");
  }
}

TEST_F(InfoPanelTest, DateMonthFirstPlainYearAndTheWeekdaysBracket) {
  struct Case {
    screen::CalendarDate date;
    const char* cells;    // the bracket before the month to the cell after the longest name's
    const char* colours;  // the month to the longest name's bracket
  };
  // Weekdays count from 0 for Sunday. The bracket follows the name directly, and blanks fill up to
  // where Wednesday's bracket stands, column 72, in the bracket's colour. The year is its last two
  // digits in plain form, so 2010 shows 10 with a real zero, unlike the month and day.
  const Case cases[] = {
      {{.year = 1995, .month = 12, .day = 31, .weekday = 0},
       "(12/31/95-Sunday)   |",
       "FF8FF8FF8FFFFFF9999"},
      {{.year = 2010, .month = 3, .day = 7, .weekday = 3},
       "(O3/O7/10-Wednesday)|",
       "FF8FF8FF8FFFFFFFFF9"},
      {{.year = 1999, .month = 10, .day = 1, .weekday = 6},
       "(1O/O1/99-Saturday) |",
       "FF8FF8FF8FFFFFFFF99"},
      // a single digit is written alone: the image's dot stays in the second cell
      {{.year = 2005, .month = 1, .day = 20, .weekday = 5},
       "(O1/2O/5_-Friday)   |",
       "FF8FF8F88FFFFFF9999"},
  };
  for (const Case& c : cases) {
    // The lone digit of 2005 leaves its second cell alone, so the dot expected there needs a fresh
    // image.
    SetUp();
    DrawDate(text, c.date);
    EXPECT_EQ(CellsOf(field::kDateMonth, field::kDateWeekday, 1, 2), c.cells) << c.date.year;
    EXPECT_EQ(ColoursOf(field::kDateMonth, field::kDateWeekday, 0, 1), c.colours) << c.date.year;
    EXPECT_EQ(TextColour(), 0x0F);
  }
}

TEST_F(InfoPanelTest, EachDateOverwritesTheLastOnesLongerWeekdayAndKeepsAShortYearsNeighbour) {
  DrawDate(text, {.year = 2010, .month = 3, .day = 10, .weekday = 3});
  // The year's single 5 replaces the 1 of the earlier 10 and the 0 stays, which reads as 50. The
  // shorter weekday, in contrast, is followed by its bracket and blanks that clear the rest of
  // Wednesday.
  DrawDate(text, {.year = 2005, .month = 3, .day = 13, .weekday = 0});
  EXPECT_EQ(CellsOf(field::kDateMonth, field::kDateWeekday, 1, 2), "(O3/13/50-Sunday)   |");
}

}  // namespace
}  // namespace orvesta::display
