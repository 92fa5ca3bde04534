#pragma once
// The information panel below the channel table: the song's facts, drawn once when it starts,
// and the values that change while it plays (order position, pattern, row, speed, tempo, flash
// levels, master volume and the date). Only the bracketed fields are written; the labels and
// brackets are the screen image's. `lowerBy`: the rows the channel table above has grown by.

#include <cstdint>
#include <span>
#include <string_view>

#include "screen/Clock.h"
#include "screen/TextLayer.h"

namespace orvesta::display {

struct SongFacts {
  std::string_view songName{};  // the 28 stored bytes (zero-padded); 27 are shown
  std::uint16_t songLength = 0;
  std::uint16_t patternCount = 0;
  std::uint16_t samplesUsed = 0;
  std::string_view composer{};  // the credit in its 20-cell field; empty leaves the dots
  std::string_view fileName{};  // loadName: NAME.EXT, at most 8 + 1 + 3 characters
};

// Entries of instrumentUsed that are 1, over exactly instrumentCount entries.
std::uint16_t CountSamplesUsed(std::span<const std::uint8_t> instrumentUsed, int instrumentCount);

void DrawSongFacts(screen::TextLayer& text, const SongFacts& facts, int lowerBy = 0);

struct PanelValues {
  std::uint16_t position = 0, pattern = 0, row = 0, speed = 0, tempo = 0;
  std::uint8_t flashRed = 0, flashGreen = 0, flashBlue = 0;
};

void DrawPanelValues(screen::TextLayer& text, const PanelValues& values, int lowerBy = 0);
void DrawDate(screen::TextLayer& text, const screen::CalendarDate& date, int lowerBy = 0);
void DrawMasterVolume(screen::TextLayer& text, std::uint8_t masterVolume, int lowerBy = 0);

}  // namespace orvesta::display
