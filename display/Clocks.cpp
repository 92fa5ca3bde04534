/*
 * Shows the time of day and the time played, redrawing both only when the clock's second differs
 * from the one kept in PlayClocks. StartClocks has to come first, since it stores the second that
 * UpdateClocks compares with and sets the played time to zero.
 */
#include "display/Clocks.h"

#include "display/Formatting.h"
#include "display/PlayerScreenFields.h"

namespace orvesta::display {
namespace {

void WriteTwoDigits(screen::TextLayer& text, const ScreenField& place, int value) {
  MoveToField(text, place);
  text.WriteText(FormatTwoDigits(static_cast<std::uint16_t>(value)));
}

void DrawTimeOfDay(screen::TextLayer& text, const screen::TimeOfDay& now) {
  WriteTwoDigits(text, field::kTimeHour, now.hour);
  WriteTwoDigits(text, field::kTimeMinute, now.minute);
  WriteTwoDigits(text, field::kTimeSecond, now.second);
}

}  // namespace

void StartClocks(screen::TextLayer& text, PlayClocks& clocks, const screen::TimeOfDay& now) {
  clocks.lastSecond = static_cast<std::uint8_t>(now.second);
  clocks.playedMinutes = 0;
  clocks.playedSeconds = 0;
  DrawTimeOfDay(text, now);
}

void UpdateClocks(screen::TextLayer& text, PlayClocks& clocks, const screen::TimeOfDay& now) {
  const auto second = static_cast<std::uint8_t>(now.second);
  // Any change of the second counts as one: a pass that took several seconds adds only one.
  if (second == clocks.lastSecond) return;
  clocks.lastSecond = second;
  ++clocks.playedSeconds;
  DrawTimeOfDay(text, now);
  // The minutes must take their carry before the seconds are reduced: after 59, playedSeconds is
  // 60, which adds one minute here and becomes 0 below.
  clocks.playedMinutes =
      static_cast<std::uint8_t>(clocks.playedMinutes + clocks.playedSeconds / 60);
  clocks.playedSeconds = static_cast<std::uint8_t>(clocks.playedSeconds % 60);
  WriteTwoDigits(text, field::kPlayedMinutes, clocks.playedMinutes);
  WriteTwoDigits(text, field::kPlayedSeconds, clocks.playedSeconds);
}

}  // namespace orvesta::display
