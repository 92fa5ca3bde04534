/*
 * Turns readings of the time of day into the player screen's clock and its time-played counter.
 * StartClocks has to run first, because it records the second that UpdateClocks compares with.
 * After that, a pass within the same second draws nothing.
 */
#include "display/Clocks.h"

#include "display/Formatting.h"
#include "display/PlayerScreenFields.h"

namespace orvesta::display {
namespace {

void WriteTwoDigits(screen::TextLayer& text, const ScreenField& place, int value, int lowerBy) {
  MoveToField(text, place, lowerBy);
  text.WriteText(FormatTwoDigits(static_cast<std::uint16_t>(value)));
}

void DrawTimeOfDay(screen::TextLayer& text, const screen::TimeOfDay& now, int lowerBy) {
  WriteTwoDigits(text, field::kTimeHour, now.hour, lowerBy);
  WriteTwoDigits(text, field::kTimeMinute, now.minute, lowerBy);
  WriteTwoDigits(text, field::kTimeSecond, now.second, lowerBy);
}

}  // namespace

void StartClocks(screen::TextLayer& text, PlayClocks& clocks, const screen::TimeOfDay& now,
                 int lowerBy) {
  // The starting second is not counted: a song started at second 30 gains its first played second
  // when the reading changes to 31.
  clocks.lastSecond = static_cast<std::uint8_t>(now.second);
  clocks.playedMinutes = 0;
  clocks.playedSeconds = 0;
  DrawTimeOfDay(text, now, lowerBy);
}

void UpdateClocks(screen::TextLayer& text, PlayClocks& clocks, const screen::TimeOfDay& now,
                  int lowerBy) {
  const auto second = static_cast<std::uint8_t>(now.second);
  // Any change of the second counts as one: a pass that took several seconds adds only one.
  if (second == clocks.lastSecond) return;
  clocks.lastSecond = second;
  ++clocks.playedSeconds;
  DrawTimeOfDay(text, now, lowerBy);
  // The minutes take the carry before the seconds are reduced: 59 goes to 60, which adds one
  // minute and then leaves 0 seconds. In the other order the carry would be lost.
  clocks.playedMinutes =
      static_cast<std::uint8_t>(clocks.playedMinutes + clocks.playedSeconds / 60);
  clocks.playedSeconds = static_cast<std::uint8_t>(clocks.playedSeconds % 60);
  WriteTwoDigits(text, field::kPlayedMinutes, clocks.playedMinutes, lowerBy);
  WriteTwoDigits(text, field::kPlayedSeconds, clocks.playedSeconds, lowerBy);
}

}  // namespace orvesta::display
