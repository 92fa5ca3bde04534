/*
 * Turns the state of a song's channels into the rows of the player screen's channel table.
 * ChannelTableRows first settles how many rows the table gets, GrowChannelTable makes room for
 * them in text memory, and DrawChannelRow then fills one row per channel. DrawChannelGroup clears
 * the rows that have no channel and writes which group is on show. The drawing helpers share the
 * text layer's cursor and colour, so each piece of text sets both before it writes.
 */
#include "display/ChannelRow.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "display/PlayerScreenFields.h"
#include "sound/PlayerStatus.h"

namespace orvesta::display {
namespace {

using sound::kKeyOffNote;

// The player's full volume is 63; the screen calls it 64, as the master volume does.
constexpr std::uint8_t kFullVolume = 63;

// Band colours of the volume bar by cell number 1..32: the louder, the brighter.
std::uint8_t BarColour(int cell) {
  if (cell <= 12) return kBlue;
  if (cell <= 22) return kLightBlue;
  if (cell <= 28) return kLightGrey;
  return kWhite;
}

// The view points at the parameter itself, so it is valid only until this function returns.
void WriteChar(screen::TextLayer& text, char c) {
  text.WriteText(std::string_view(&c, 1));
}

void FillDots(screen::TextLayer& text, const ScreenField& place, int row) {
  text.FillCells(place.column, row, kDotGlyph, kDotColour, place.width);
}

// The name is written whole, without a cut, so it must fit the field; a shorter one is padded with
// dots, which also wipes what a longer name left there.
void DrawSampleName(screen::TextLayer& text, int row, std::string_view name) {
  text.SetCursor(field::kSampleName.column, row);
  text.SetTextColour(field::kSampleName.colour);
  for (char c : name) {
    if (c == ' ') {
      WriteDot(text);
    } else {
      WriteChar(text, c);
    }
  }
  for (std::size_t n = name.size(); n < static_cast<std::size_t>(field::kSampleName.width); ++n) {
    WriteDot(text);
  }
}

// Names longer than the field are cut at its end; blanks show as dots.
void DrawCommandName(screen::TextLayer& text, int row, std::string_view name) {
  text.SetCursor(field::kCommandName.column, row);
  text.SetTextColour(field::kCommandName.colour);
  for (std::size_t k = 0; k < static_cast<std::size_t>(field::kCommandName.width); ++k) {
    if (k < name.size() && name[k] != ' ') {
      WriteChar(text, name[k]);
    } else {
      WriteDot(text);
    }
  }
}

// Unlit cells are drawn too, in their band's colour, so a falling bar erases its old top. A
// key-off empties the bar whatever level the channel still reports.
void DrawVolumeBar(screen::TextLayer& text, int row, const ChannelRowData& channel, bool keyOff) {
  const int lit = keyOff ? 0 : LitBarCells(channel.volumeBar);
  for (int cell = 1; cell <= field::kVolumeBar.width; ++cell) {
    text.PutCell(field::kVolumeBar.column + cell - 1, row, cell <= lit ? kLitGlyph : kDotGlyph,
                 BarColour(cell));
  }
}

}  // namespace

// Two volume steps share a cell, rounded up so that the faintest sound still lights one: 0 gives
// 0, 1 and 2 give 1, 63 gives 32.
int LitBarCells(std::uint8_t volumeBar) {
  return (volumeBar + 1) / 2;
}

// A silent channel still counts as active while it runs a command, but a key-off overrules both
// volume and command.
bool IsChannelActive(const ChannelRowData& channel) {
  return (channel.volume != 0 || !channel.commandName.empty()) && channel.note != kKeyOffNote;
}

void DrawChannelGroup(screen::TextLayer& text, int firstShown, int channelCount) {
  // With 20 channels, sixteen rows and firstShown 16, places 4 to 15 are cleared. A firstShown
  // beyond the channel count gives negative places, which are skipped.
  for (int place = channelCount - firstShown; place < kChannelRowCount; ++place) {
    if (place < 0) continue;
    const int row = field::kChannelNumber.row + place;
    for (const ScreenField& channelField : field::kChannelFields) {
      // The bar is left to DrawVolumeBar, because plain dots would lose its band colours.
      if (channelField.column == field::kVolumeBar.column) continue;
      FillDots(text, channelField, row);
    }
    DrawVolumeBar(text, row, ChannelRowData{}, /*keyOff=*/true);
  }
  // On the frame under the table, from its third column.
  const auto group = [channelCount](int first) {
    const int last = std::min(first + kChannelRowCount, channelCount);
    return FormatTwoDigits(static_cast<std::uint16_t>(first + 1)) + "-" +
           FormatTwoDigits(static_cast<std::uint16_t>(last));
  };
  // After the last group Tab wraps to the first: 20 channels seen from 16 give "17-20 of 20 (Tab:
  // 01-16)".
  const int next = firstShown + kChannelRowCount < channelCount ? firstShown + kChannelRowCount : 0;
  const std::string marker = " Channels " + group(firstShown) + " of " +
                             FormatTwoDigits(static_cast<std::uint16_t>(channelCount)) +
                             " (Tab: " + group(next) + ") ";
  text.SetCursor(3, field::kChannelNumber.row + kChannelRowCount);
  text.SetTextColour(kWhite);
  text.WriteText(marker);
}

// All or nothing: the table either holds all channels at once or keeps its standard height and
// shows them in groups. The taller screen must fit both what can be shown and text memory.
int ChannelTableRows(int channelCount, int rowsShowable) {
  if (channelCount <= kChannelRowCount) return kChannelRowCount;
  const int rowsNeeded = kPlayerScreenRows + channelCount - kChannelRowCount;
  return rowsNeeded <= rowsShowable && rowsNeeded <= screen::kTextMemoryRows ? channelCount
                                                                             : kChannelRowCount;
}

// Expects the freshly painted image with its standard table; a second call would insert the rows
// again.
void GrowChannelTable(screen::VgaText& vga, int tableRows) {
  // The upper bound keeps the move below inside text memory.
  const int added =
      std::clamp(tableRows - kChannelRowCount, 0, screen::kTextMemoryRows - kPlayerScreenRows);
  if (added == 0) return;
  // 0-based rows: the table's last row, and the first row under it.
  const int lastRow = field::kChannelNumber.row - 1 + kChannelRowCount - 1;
  const int below = lastRow + 1;
  const auto rowAt = [&vga](int row) {
    return vga.textMemory.data() + static_cast<std::size_t>(row) * screen::kRowBytes;
  };
  // The part under the table moves down before the new rows overwrite its place; source and target
  // can overlap, hence memmove.
  std::memmove(rowAt(below + added), rowAt(below),
               static_cast<std::size_t>(kPlayerScreenRows - below) * screen::kRowBytes);
  for (int k = 0; k < added; ++k) {
    const int row = below + k;
    std::memcpy(rowAt(row), rowAt(lastRow), screen::kRowBytes);
    // The image numbers its rows; the number keeps the colour the image gives it.
    const std::string number =
        FormatTwoDigits(static_cast<std::uint16_t>(kChannelRowCount + k + 1));
    for (std::size_t d = 0; d < number.size(); ++d) {
      // Field columns count from 1 and these cells from 0, hence the - 1.
      vga.CharacterAt(field::kChannelNumber.column - 1 + static_cast<int>(d), row) =
          static_cast<std::uint8_t>(number[d]);
    }
  }
}

void DrawChannelRow(screen::TextLayer& text, int channelIndex, const ChannelRowData& channel,
                    const NoteNames& noteNames, int firstShown, int tableRows) {
  if (channelIndex < firstShown || channelIndex >= firstShown + tableRows) return;
  const int row = field::kChannelNumber.row + channelIndex - firstShown;
  const bool active = IsChannelActive(channel);
  const bool keyOff = channel.note == kKeyOffNote;
  const std::uint8_t numberColour = active ? kValueColour : kIdleColour;

  text.SetTextColour(numberColour);
  text.SetCursor(field::kChannelNumber.column, row);
  text.WriteText(FormatTwoDigits(static_cast<std::uint16_t>(channelIndex + 1)));
  text.SetCursor(field::kInstrument.column, row);
  text.WriteText(FormatTwoDigits(channel.instrument));

  if (active) {
    DrawSampleName(text, row, channel.sampleName);
  } else {
    FillDots(text, field::kSampleName, row);
  }

  if (channel.volume == 0 || keyOff) {
    FillDots(text, field::kNote, row);
  } else {
    text.SetCursor(field::kNote.column, row);
    text.SetTextColour(field::kNote.colour);
    text.WriteText(NoteText(noteNames, channel.note));
  }

  if (channel.commandName.empty()) {
    FillDots(text, field::kCommandName, row);
  } else {
    DrawCommandName(text, row, channel.commandName);
  }

  // The command matters here only after a key-off: the channel is then inactive, yet its volume
  // field stays lit while a command runs.
  const bool volumeLit = active || !channel.commandName.empty();
  text.SetTextColour(volumeLit ? kValueColour : kIdleColour);
  text.SetCursor(field::kVolume.column, row);
  if (keyOff) {
    text.WriteText("OO");
  } else {
    const std::uint16_t shown = channel.volume == kFullVolume ? 64 : channel.volume;
    text.WriteText(FormatTwoDigits(shown));
  }

  DrawVolumeBar(text, row, channel, keyOff);

  text.SetCursor(field::kPanning.column, row);
  WritePanning(text, channel.panning, active);
}

}  // namespace orvesta::display
