#pragma once
// Every field the program writes into the player screen image, in one table: the label the
// image shows for it, where the writing starts, how many cells it takes and the colour of a
// value shown. The image around a field (its label, brackets and placeholder dots) is painted
// once; the drawing writes only these cells, so a field missing from here is never drawn.

#include <array>
#include <cstdint>
#include <string_view>

#include "display/Formatting.h"
#include "screen/TextLayer.h"

namespace orvesta::display {

struct ScreenField {
  std::string_view label;  // the image's label or column header beside the field
  int column = 0;          // 1-based, where the writing starts
  int row = 0;             // 1-based; for the channel table, channel 1's row
  int width = 0;           // cells
  std::uint8_t colour = kValueColour;
};

namespace field {

// Each row: label, column, row, width, colour; kept in columns, as a table reads best.
// clang-format off

// The channel table: channel k is on row k + 3. Fields of an idle channel are drawn light grey
// or as dots; the volume bar's cells take their band's colour, this is the first band's.
inline constexpr ScreenField kChannelNumber{ "Chnl",         3,  4,  2, kValueColour};
inline constexpr ScreenField kInstrument{    "Sp",           7,  4,  2, kValueColour};
inline constexpr ScreenField kSampleName{    "Sample type", 10,  4, 14, kValueColour};
inline constexpr ScreenField kNote{          "Not",         25,  4,  3, kValueColour};
inline constexpr ScreenField kCommandName{   "Command",     29,  4, 11, kValueColour};
inline constexpr ScreenField kVolume{        "Vl",          41,  4,  2, kValueColour};
inline constexpr ScreenField kVolumeBar{     "Volume Bar",  44,  4, 32, kBlue};
inline constexpr ScreenField kPanning{       "Pan",         77,  4,  3, kValueColour};

// The song's facts, written once when it starts; the comment's first of six lines.
inline constexpr ScreenField kSongName{      "Songname",    15, 24, 27, kValueColour};
inline constexpr ScreenField kComposer{      "Composer",    15, 25, 20, kValueColour};
inline constexpr ScreenField kFileName{      "Filename",    15, 26,  8, kValueColour};
inline constexpr ScreenField kFileExtension{ "Filename",    23, 26,  4, kValueColour};
inline constexpr ScreenField kComment{       "Comment",      4, 29, 38, kValueColour};
inline constexpr ScreenField kLastPosition{  "Order",       64, 23,  3, kValueColour};
inline constexpr ScreenField kLastPattern{   "Pattern",     63, 24,  2, kValueColour};
inline constexpr ScreenField kSamplesUsed{   "Samples",     60, 28,  2, kValueColour};

// The values of the playing song, written every pass.
inline constexpr ScreenField kMasterVolume{  "Volume",      60, 22,  2, kValueColour};
inline constexpr ScreenField kPosition{      "Order",       60, 23,  3, kValueColour};
inline constexpr ScreenField kPattern{       "Pattern",     60, 24,  2, kValueColour};
inline constexpr ScreenField kRow{           "Row",         60, 25,  2, kValueColour};
inline constexpr ScreenField kSpeed{         "Speed",       60, 26,  2, kValueColour};
inline constexpr ScreenField kTempo{         "BPM",         60, 27,  3, kValueColour};
inline constexpr ScreenField kPlayedMinutes{ "TimePlayed",  60, 29,  2, kValueColour};
inline constexpr ScreenField kPlayedSeconds{ "TimePlayed",  63, 29,  2, kValueColour};

// The flash levels and its switch: the word of the current state white, the other light grey.
inline constexpr ScreenField kFlashRed{      "R",           76, 25,  2, kValueColour};
inline constexpr ScreenField kFlashGreen{    "G",           76, 26,  2, kValueColour};
inline constexpr ScreenField kFlashBlue{     "B",           76, 27,  2, kValueColour};
inline constexpr ScreenField kFlashOn{       "On",          72, 29,  2, kValueColour};
inline constexpr ScreenField kFlashOff{      "Off",         75, 29,  3, kValueColour};

// The date and the time of day. The weekday's field is as long as the longest name; the
// closing bracket follows the name.
inline constexpr ScreenField kDateMonth{     "Date",        54, 33,  2, kValueColour};
inline constexpr ScreenField kDateDay{       "Date",        57, 33,  2, kValueColour};
inline constexpr ScreenField kDateYear{      "Date",        60, 33,  2, kValueColour};
inline constexpr ScreenField kDateWeekday{   "Date",        63, 33,  9, kValueColour};
inline constexpr ScreenField kTimeHour{      "Time",        54, 34,  2, kValueColour};
inline constexpr ScreenField kTimeMinute{    "Time",        57, 34,  2, kValueColour};
inline constexpr ScreenField kTimeSecond{    "Time",        60, 34,  2, kValueColour};

// The inside of the credit box, first of its four lines; emptied for songs not the disk's.
inline constexpr ScreenField kMusicCredit{   "Music By",     2, 45, 10, kValueColour};
// The inside of the composer banner between the two boxes, first of its six lines; the line
// under them is the screen's bottom frame, which the banner's letters reach into.
inline constexpr ScreenField kComposerBanner{"",            13, 44, 56, kValueColour};
// clang-format on

// The channel table's fields from left to right.
inline constexpr std::array kChannelFields{kChannelNumber, kInstrument, kSampleName, kNote,
                                           kCommandName,   kVolume,     kVolumeBar,  kPanning};

}  // namespace field

// The cursor at the field's first cell, in the field's colour. `lowerBy`: for a field under the
// channel table, the rows the table has grown by (see ChannelRow.h), 0 on the screen as the
// image has it.
inline void MoveToField(screen::TextLayer& text, const ScreenField& place, int lowerBy = 0) {
  text.SetCursor(place.column, place.row + lowerBy);
  text.SetTextColour(place.colour);
}

}  // namespace orvesta::display
