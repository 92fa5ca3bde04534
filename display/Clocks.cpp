#include "display/Clocks.h"

#include "display/Formatting.h"

namespace orvesta::display {
namespace {

void DrawTimeOfDay(screen::TextLayer& text, const screen::TimeOfDay& now) {
  text.SetTextColour(kValueColour);
  text.SetCursor(54, 34);
  text.WriteText(FormatTwoDigits(static_cast<std::uint16_t>(now.hour)));
  text.SetCursor(57, 34);
  text.WriteText(FormatTwoDigits(static_cast<std::uint16_t>(now.minute)));
  text.SetCursor(60, 34);
  text.WriteText(FormatTwoDigits(static_cast<std::uint16_t>(now.second)));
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
  clocks.playedMinutes =
      static_cast<std::uint8_t>(clocks.playedMinutes + clocks.playedSeconds / 60);
  clocks.playedSeconds = static_cast<std::uint8_t>(clocks.playedSeconds % 60);
  text.SetCursor(60, 29);
  text.WriteText(FormatTwoDigits(clocks.playedMinutes));
  text.SetCursor(63, 29);
  text.WriteText(FormatTwoDigits(clocks.playedSeconds));
}

}  // namespace orvesta::display
