/*
 * Feeds StartClocks and UpdateClocks with made-up times and reads the time of day and the time
 * played back from the test screen. PlayClocks carries the state between calls: the second last
 * seen and the minutes and seconds counted so far. StartClocks has to come first, since updates
 * compare against the second it stores. The time played counts changes of the second, not the time
 * elapsed.
 */
#include <string>
#include <vector>

#include "display/Clocks.h"
#include "display/tests/PlayerScreenFixture.h"

namespace orvesta::display {
namespace {

class ClocksTest : public PlayerScreenFixture {
 protected:
  static screen::TimeOfDay At(int hour, int minute, int second) { return {hour, minute, second}; }
  std::string TimeOfDay() const { return CellsOf(field::kTimeHour, field::kTimeSecond, 1); }
  std::string TimePlayed() const {
    return CellsOf(field::kPlayedMinutes, field::kPlayedSeconds, 1);
  }
  PlayClocks clocks;
};

TEST_F(ClocksTest, StartShowsTheTimeOfDayAndLeavesTheImagesTimePlayed) {
  clocks = {.lastSecond = 9, .playedMinutes = 3, .playedSeconds = 4};  // an earlier song's
  StartClocks(text, clocks, At(10, 5, 58));
  EXPECT_EQ(TimeOfDay(), "(1O:O5:58)");
  EXPECT_EQ(ColoursOf(field::kTimeHour, field::kTimeSecond), "FF8FF8FF");
  EXPECT_EQ(TimePlayed(), "(OO:OO)");
  EXPECT_EQ(clocks.lastSecond, 58);
  EXPECT_EQ(clocks.playedMinutes, 0);
  EXPECT_EQ(clocks.playedSeconds, 0);
}

TEST_F(ClocksTest, EveryChangeOfTheSecondCountsAsOne) {
  struct Case {
    const char* name;
    std::vector<int> seconds;  // the readings of successive passes, in minute 0 of 12:00
    const char* played;
    const char* timeOfDay;
  };
  // Sixty steps from second 30 come back to 30 with one minute counted; 121 steps end at (30 +
  // 121) % 60 = 31 with two minutes and one second.
  std::vector<int> sixtyChanges;
  for (int k = 1; k <= 60; ++k) sixtyChanges.push_back((30 + k) % 60);
  std::vector<int> twoMinutesAndOne;
  for (int k = 1; k <= 121; ++k) twoMinutesAndOne.push_back((30 + k) % 60);
  const Case cases[] = {
      {"the same second again changes nothing", {30, 30, 30}, "(OO:OO)", "(12:OO:3O)"},
      {"the first change shows one second", {30, 31}, "(OO:O1)", "(12:OO:31)"},
      {"a second read twice counts once", {31, 31, 32, 32}, "(OO:O2)", "(12:OO:32)"},
      {"a jump of several seconds counts one", {37}, "(OO:O1)", "(12:OO:37)"},
      {"so do jumps round the minute", {37, 50, 2}, "(OO:O3)", "(12:OO:O2)"},
      {"going back counts too", {31, 30, 31}, "(OO:O3)", "(12:OO:31)"},
      {"sixty changes make a minute", sixtyChanges, "(O1:OO)", "(12:OO:3O)"},
      {"and go on from there", twoMinutesAndOne, "(O2:O1)", "(12:OO:31)"},
  };
  for (const Case& c : cases) {
    // Brings back the image's (OO:OO), which the case without a change expects to find;
    // StartClocks does not write that field.
    SetUp();
    StartClocks(text, clocks, At(12, 0, 30));
    for (int second : c.seconds) UpdateClocks(text, clocks, At(12, 0, second));
    EXPECT_EQ(TimePlayed(), c.played) << c.name;
    EXPECT_EQ(TimeOfDay(), c.timeOfDay) << c.name;
    EXPECT_EQ(ColoursOf(field::kPlayedMinutes, field::kPlayedSeconds), "FF8FF") << c.name;
  }
}

TEST_F(ClocksTest, AnUnchangedSecondWritesNothing) {
  StartClocks(text, clocks, At(8, 15, 0));
  // A full copy of the text memory, so that a write anywhere on the screen would show, not just
  // one in the clock fields.
  const auto started = vga.textMemory;
  // Minute and hour alone do not count: the time played follows the second.
  UpdateClocks(text, clocks, At(9, 16, 0));
  EXPECT_EQ(vga.textMemory, started);
  EXPECT_EQ(clocks.playedSeconds, 0);
}

}  // namespace
}  // namespace orvesta::display
