#pragma once
// One row of the channel table of the player screen: what a channel plays right now (number,
// instrument and its sample's name, note, command, volume, volume bar and panning), drawn
// over the table's frame without touching it.

#include <cstdint>
#include <string_view>

#include "display/Formatting.h"
#include "screen/TextLayer.h"
#include "screen/VgaText.h"

namespace orvesta::display {

inline constexpr int kChannelRowCount = 16;  // channel rows 4..19 of the player screen

struct ChannelRowData {
  std::uint8_t note = 0;  // octave*16+semitone; sound::kKeyOffNote (254) key-off
  std::uint8_t instrument = 0;
  std::uint8_t volume = 0;         // 0..63
  std::uint8_t volumeBar = 0;      // 0..63
  std::string_view commandName{};  // empty when the command has none
  std::string_view sampleName{};   // the song's display name for `instrument` (may be empty)
  std::int16_t panning = 0;        // as GetChannelPanning read it for this channel
};

// The cells of the 32-cell volume bar a volume of 0..63 lights.
int LitBarCells(std::uint8_t volumeBar);

// Sounding or running a command, and not released.
bool IsChannelActive(const ChannelRowData& channel);

// Draws the row of channel index i (row i + 4 - firstShown). Indexes outside the table's rows
// from firstShown on draw nothing: they would overwrite its frame and the information panel.
void DrawChannelRow(screen::TextLayer& text, int channelIndex, const ChannelRowData& channel,
                    const NoteNames& noteNames, int firstShown = 0,
                    int tableRows = kChannelRowCount);

// The rows of the player screen as the image has them: the channel table's 16 among them.
inline constexpr int kPlayerScreenRows = 50;

// The rows the channel table has for a song of `channelCount` channels on a display that can
// show `rowsShowable` rows: one a channel where a song of more than 16 has the room for all of
// them, the page growing by the rows added; otherwise the image's 16.
int ChannelTableRows(int channelCount, int rowsShowable);

// Grows the painted player screen's table to `tableRows` rows (more than 16) on a page of
// kPlayerScreenRows + the rows added: what the image has under the table moves down by them,
// and each added row is drawn as the image draws the table's rows, with its channel's number.
void GrowChannelTable(screen::VgaText& vga, int tableRows);

// A song of more than 16 channels shows them 16 at a time, Tab turning to the next group. The
// table's rows from channelCount - firstShown on have no channel: every field dots. The bottom
// frame of the table says which channels are shown and how to see the others.
void DrawChannelGroup(screen::TextLayer& text, int firstShown, int channelCount);

}  // namespace orvesta::display
