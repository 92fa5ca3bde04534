/*
 * Turns numbers, panning values and note bytes into the short texts of the player screen, filled
 * on the left to a least width. BuildNoteNames has to run before NoteText can give a name; until
 * then each note yields three spaces.
 */
#include "display/Formatting.h"

#include <algorithm>
#include <string_view>

namespace orvesta::display {
namespace {

// The screens never show the digit 0: the rounder letter O stands for it.
std::string ZerosAsLetterO(std::string text) {
  std::replace(text.begin(), text.end(), '0', 'O');
  return text;
}

std::string FilledWith(std::string text, char fill, std::size_t places) {
  // The test also keeps the unsigned subtraction from wrapping when the text is already wider.
  if (text.size() < places) text.insert(0, places - text.size(), fill);
  return text;
}

constexpr std::array<std::string_view, 12> kSemitoneNames{"C-", "C#", "D-", "D#", "E-", "F-",
                                                          "F#", "G-", "G#", "A-", "A#", "B-"};

}  // namespace

std::string FormatTwoDigits(std::uint16_t value) {
  // 7 gives O7, 10 gives 1O and 123 stays three characters long.
  return ZerosAsLetterO(FilledWith(std::to_string(value), 'O', 2));
}

std::string FormatThreeDigits(std::uint16_t value) {
  return ZerosAsLetterO(FilledWith(std::to_string(value), 'O', 3));
}

void WritePanning(screen::TextLayer& text, std::int16_t value, bool lit) {
  const std::string cells =
      ZerosAsLetterO(FilledWith(std::to_string(value), static_cast<char>(kDotGlyph), 3));
  for (char c : cells) {
    if (static_cast<std::uint8_t>(c) == kDotGlyph) {
      WriteDot(text);
    } else {
      // Set again for each character, because WriteDot leaves the colour white.
      text.SetTextColour(lit ? kValueColour : kIdleColour);
      text.WriteText(std::string_view(&c, 1));
    }
  }
}

void WriteDot(screen::TextLayer& text) {
  const char dot = static_cast<char>(kDotGlyph);
  text.SetTextColour(kDotColour);
  text.WriteText(std::string_view(&dot, 1));
  text.SetTextColour(kValueColour);
}

void BuildNoteNames(NoteNames& names) {
  for (int octave = 0; octave < 8; ++octave) {
    for (int semitone = 0; semitone < 12; ++semitone) {
      std::string name(kSemitoneNames[static_cast<std::size_t>(semitone)]);
      name += static_cast<char>('0' + octave);
      // Octave 4, semitone 9 lands at 73 as A-4; the last four places of each sixteen stay empty.
      names.entries[static_cast<std::size_t>(octave * 16 + semitone)] = std::move(name);
    }
  }
}

std::string NoteText(const NoteNames& names, std::uint8_t note) {
  // Keeps bytes such as the key-off note, 254, from reading past the table.
  if (note >= NoteNames::kSize) return "   ";
  return FilledWith(names.entries[note], ' ', 3);
}

}  // namespace orvesta::display
