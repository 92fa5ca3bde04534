#include "display/InfoPanel.h"

#include <cstddef>
#include <string>

#include "catalogue/SongCatalogue.h"
#include "display/Formatting.h"

namespace orvesta::display {
namespace {

constexpr std::uint8_t kBracketColour = 9;  // light blue, as the image draws its brackets
constexpr std::size_t kSongNameCells = 27;
constexpr std::size_t kWeekdayCells = 9;  // "Wednesday", the longest name
constexpr int kExtensionColumn = 23;

void WriteAt(screen::TextLayer& text, int column, int row, std::string_view value) {
  text.SetCursor(column, row);
  text.WriteText(value);
}

// The name's blanks and its zero padding show as dots; a name stored shorter than its field
// is padded the same way.
void DrawSongName(screen::TextLayer& text, std::string_view name) {
  text.SetCursor(15, 24);
  for (std::size_t k = 0; k < kSongNameCells; ++k) {
    const char c = k < name.size() ? name[k] : '\0';
    if (c == ' ' || c == '\0') {
      WriteDot(text);
    } else {
      text.WriteText(std::string_view(&c, 1));
    }
  }
  text.SetTextColour(kBracketColour);
  text.WriteText(")");
  text.SetTextColour(kValueColour);
}

// NAME.EXT: the extension always sits at the end of the field, so a short name leaves the
// image's dots between the two parts.
void DrawFileName(screen::TextLayer& text, std::string_view fileName) {
  const std::size_t dot = fileName.find('.');
  WriteAt(text, 15, 26, fileName.substr(0, dot));
  if (dot != std::string_view::npos) WriteAt(text, kExtensionColumn, 26, fileName.substr(dot));
}

}  // namespace

std::uint16_t CountSamplesUsed(std::span<const std::uint8_t> instrumentUsed, int instrumentCount) {
  std::uint16_t count = 0;
  const std::size_t limit = instrumentCount < 0 ? 0 : static_cast<std::size_t>(instrumentCount);
  for (std::size_t k = 0; k < limit && k < instrumentUsed.size(); ++k) {
    if (instrumentUsed[k] == 1) ++count;
  }
  return count;
}

void DrawSongFacts(screen::TextLayer& text, const SongFacts& facts) {
  text.SetTextColour(kValueColour);
  // Shown as highest position and highest pattern, both counted from 0.
  WriteAt(text, 64, 23, FormatThreeDigits(static_cast<std::uint16_t>(facts.songLength - 1)));
  WriteAt(text, 63, 24, FormatTwoDigits(static_cast<std::uint16_t>(facts.patternCount - 1)));
  WriteAt(text, 60, 28, FormatTwoDigits(facts.samplesUsed));
  DrawSongName(text, facts.songName);
  if (!facts.composer.empty()) WriteAt(text, 15, 25, facts.composer);
  DrawFileName(text, facts.fileName);
}

void DrawPanelValues(screen::TextLayer& text, const PanelValues& values) {
  text.SetTextColour(kValueColour);
  WriteAt(text, 60, 23, FormatThreeDigits(values.position));
  WriteAt(text, 60, 24, FormatTwoDigits(values.pattern));
  WriteAt(text, 60, 25, FormatTwoDigits(values.row));
  WriteAt(text, 60, 26, FormatTwoDigits(values.speed));
  WriteAt(text, 60, 27, FormatThreeDigits(values.tempo));
  WriteAt(text, 76, 25, FormatTwoDigits(values.flashRed));
  WriteAt(text, 76, 26, FormatTwoDigits(values.flashGreen));
  WriteAt(text, 76, 27, FormatTwoDigits(values.flashBlue));
}

void DrawDate(screen::TextLayer& text, const screen::CalendarDate& date) {
  text.SetTextColour(kValueColour);
  WriteAt(text, 54, 33, FormatTwoDigits(static_cast<std::uint16_t>(date.month)));
  WriteAt(text, 57, 33, FormatTwoDigits(static_cast<std::uint16_t>(date.day)));
  // The one number on the screen in plain digits, and not filled: a year ending in 05 writes
  // only the 5 and leaves the field's second cell as it was.
  WriteAt(text, 60, 33, std::to_string(date.year % 100));

  const std::string_view weekday =
      date.weekday >= 0 && date.weekday < static_cast<int>(catalogue::WeekdayNames.size())
          ? catalogue::WeekdayNames[static_cast<std::size_t>(date.weekday)]
          : std::string_view{};
  WriteAt(text, 63, 33, weekday);
  text.SetTextColour(kBracketColour);
  text.WriteText(")");
  // Blanks up to the end of the longest name's bracket clear what a longer name left.
  if (weekday.size() < kWeekdayCells)
    text.WriteText(std::string(kWeekdayCells - weekday.size(), ' '));
  text.SetTextColour(kValueColour);
}

void DrawMasterVolume(screen::TextLayer& text, std::uint8_t masterVolume) {
  text.SetTextColour(kValueColour);
  WriteAt(text, 60, 22, FormatTwoDigits(masterVolume));
}

}  // namespace orvesta::display
