#include "display/InfoPanel.h"

#include <cstddef>
#include <string>

#include "catalogue/SongCatalogue.h"
#include "display/Formatting.h"
#include "display/PlayerScreenFields.h"

namespace orvesta::display {
namespace {

void WriteField(screen::TextLayer& text, const ScreenField& place, std::string_view value,
                int lowerBy) {
  MoveToField(text, place, lowerBy);
  text.WriteText(value);
}

std::size_t Width(const ScreenField& place) {
  return static_cast<std::size_t>(place.width);
}

// The name's blanks and its zero padding show as dots; a name stored shorter than its field
// is padded the same way.
void DrawSongName(screen::TextLayer& text, std::string_view name, int lowerBy) {
  MoveToField(text, field::kSongName, lowerBy);
  for (std::size_t k = 0; k < Width(field::kSongName); ++k) {
    const char c = k < name.size() ? name[k] : '\0';
    if (c == ' ' || c == '\0') {
      WriteDot(text);
    } else {
      text.WriteText(std::string_view(&c, 1));
    }
  }
  text.SetTextColour(kBracketColour);
  text.WriteText(")");
  text.SetTextColour(field::kSongName.colour);
}

// NAME.EXT: the extension always sits at the end of the field, so a short name leaves the
// image's dots between the two parts.
void DrawFileName(screen::TextLayer& text, std::string_view fileName, int lowerBy) {
  const std::size_t dot = fileName.find('.');
  WriteField(text, field::kFileName, fileName.substr(0, dot), lowerBy);
  if (dot != std::string_view::npos)
    WriteField(text, field::kFileExtension, fileName.substr(dot), lowerBy);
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

void DrawSongFacts(screen::TextLayer& text, const SongFacts& facts, int lowerBy) {
  // Shown as highest position and highest pattern, both counted from 0.
  WriteField(text, field::kLastPosition,
             FormatThreeDigits(static_cast<std::uint16_t>(facts.songLength - 1)), lowerBy);
  WriteField(text, field::kLastPattern,
             FormatTwoDigits(static_cast<std::uint16_t>(facts.patternCount - 1)), lowerBy);
  WriteField(text, field::kSamplesUsed, FormatTwoDigits(facts.samplesUsed), lowerBy);
  DrawSongName(text, facts.songName, lowerBy);
  if (!facts.composer.empty()) WriteField(text, field::kComposer, facts.composer, lowerBy);
  DrawFileName(text, facts.fileName, lowerBy);
}

void DrawPanelValues(screen::TextLayer& text, const PanelValues& values, int lowerBy) {
  WriteField(text, field::kPosition, FormatThreeDigits(values.position), lowerBy);
  WriteField(text, field::kPattern, FormatTwoDigits(values.pattern), lowerBy);
  WriteField(text, field::kRow, FormatTwoDigits(values.row), lowerBy);
  WriteField(text, field::kSpeed, FormatTwoDigits(values.speed), lowerBy);
  WriteField(text, field::kTempo, FormatThreeDigits(values.tempo), lowerBy);
  WriteField(text, field::kFlashRed, FormatTwoDigits(values.flashRed), lowerBy);
  WriteField(text, field::kFlashGreen, FormatTwoDigits(values.flashGreen), lowerBy);
  WriteField(text, field::kFlashBlue, FormatTwoDigits(values.flashBlue), lowerBy);
}

void DrawDate(screen::TextLayer& text, const screen::CalendarDate& date, int lowerBy) {
  WriteField(text, field::kDateMonth, FormatTwoDigits(static_cast<std::uint16_t>(date.month)),
             lowerBy);
  WriteField(text, field::kDateDay, FormatTwoDigits(static_cast<std::uint16_t>(date.day)), lowerBy);
  // The one number on the screen in plain digits, and not filled: a year ending in 05 writes
  // only the 5 and leaves the field's second cell as it was.
  WriteField(text, field::kDateYear, std::to_string(date.year % 100), lowerBy);

  const std::string_view weekday =
      date.weekday >= 0 && date.weekday < static_cast<int>(catalogue::WeekdayNames.size())
          ? catalogue::WeekdayNames[static_cast<std::size_t>(date.weekday)]
          : std::string_view{};
  WriteField(text, field::kDateWeekday, weekday, lowerBy);
  text.SetTextColour(kBracketColour);
  text.WriteText(")");
  // Blanks up to the end of the longest name's bracket clear what a longer name left.
  if (weekday.size() < Width(field::kDateWeekday))
    text.WriteText(std::string(Width(field::kDateWeekday) - weekday.size(), ' '));
  text.SetTextColour(field::kDateWeekday.colour);
}

void DrawMasterVolume(screen::TextLayer& text, std::uint8_t masterVolume, int lowerBy) {
  WriteField(text, field::kMasterVolume, FormatTwoDigits(masterVolume), lowerBy);
}

}  // namespace orvesta::display
