#pragma once
// The house style of the player screen: numbers whose zero digits are drawn as the letter O
// and filled on the left with O, the dark-grey dot that stands for every blank, panning values
// and three-character note names.

#include <array>
#include <cstdint>
#include <string>

#include "screen/TextLayer.h"

namespace orvesta::display {

// The colours of the text-mode palette the disk writes with.
inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kBlue = 1;
inline constexpr std::uint8_t kLightGrey = 7;
inline constexpr std::uint8_t kDarkGrey = 8;
inline constexpr std::uint8_t kLightBlue = 9;
inline constexpr std::uint8_t kWhite = 15;

inline constexpr std::uint8_t kDotGlyph = 0xFA;
inline constexpr std::uint8_t kLitGlyph = 0xFE;  // a lit cell of the volume bar
inline constexpr std::uint8_t kDotColour = kDarkGrey;
inline constexpr std::uint8_t kValueColour = kWhite;
inline constexpr std::uint8_t kIdleColour = kLightGrey;
// The image draws every bracket round a field in this colour; a writer that closes a field
// itself uses it too.
inline constexpr std::uint8_t kBracketColour = kLightBlue;

// Decimal, at least two (three) places filled with the letter O, every 0 digit drawn as O.
// Wider values are returned whole.
std::string FormatTwoDigits(std::uint16_t value);
std::string FormatThreeDigits(std::uint16_t value);

// Three cells at the cursor: dots fill the places the number leaves free, the characters are
// white when lit and light grey otherwise. Leaves the text colour at the characters' colour.
void WritePanning(screen::TextLayer& text, std::int16_t value, bool lit);

// The dot at the cursor; then the text colour is white, whatever it was before.
void WriteDot(screen::TextLayer& text);

// Note names by note byte (octave * 16 + semitone); semitones 12-15 and octaves from 8 up
// have no name.
struct NoteNames {
  static constexpr int kSize = 128;
  std::array<std::string, kSize> entries;
};

// Fills the 96 named entries; calling it again changes nothing.
void BuildNoteNames(NoteNames& names);

// The note's name right-aligned in three places; three spaces when it has none.
std::string NoteText(const NoteNames& names, std::uint8_t note);

}  // namespace orvesta::display
