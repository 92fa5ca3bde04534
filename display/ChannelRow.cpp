#include "display/ChannelRow.h"

#include <cstddef>
#include <string>

namespace orvesta::display {
namespace {

constexpr int kFirstRow = 4;
constexpr int kNumberColumn = 3;
constexpr int kInstrumentColumn = 7;
constexpr int kSampleColumn = 10;
constexpr int kSampleCells = 14;
constexpr int kNoteColumn = 25;
constexpr int kNoteCells = 3;
constexpr int kCommandColumn = 29;
constexpr int kCommandCells = 11;
constexpr int kVolumeColumn = 41;
constexpr int kBarColumn = 44;  // cell 1 of the bar
constexpr int kBarCells = 32;
constexpr int kPanningColumn = 77;

constexpr std::uint8_t kLitGlyph = 0xFE;
// The player's full volume is 63; the screen calls it 64, as the master volume does.
constexpr std::uint8_t kFullVolume = 63;

// Band colours of the volume bar by cell number 1..32: the louder, the brighter.
std::uint8_t BarColour(int cell) {
  if (cell <= 12) return 1;  // blue
  if (cell <= 22) return 9;  // light blue
  if (cell <= 28) return 7;  // light grey
  return 15;                 // white
}

void WriteChar(screen::TextLayer& text, char c) {
  text.WriteText(std::string_view(&c, 1));
}

void FillDots(screen::TextLayer& text, int column, int row, int count) {
  text.FillCells(column, row, kDotGlyph, kDotColour, count);
}

void DrawSampleName(screen::TextLayer& text, int row, std::string_view name) {
  text.SetCursor(kSampleColumn, row);
  text.SetTextColour(kValueColour);
  for (char c : name) {
    if (c == ' ') {
      WriteDot(text);
    } else {
      WriteChar(text, c);
    }
  }
  for (std::size_t n = name.size(); n < static_cast<std::size_t>(kSampleCells); ++n) {
    WriteDot(text);
  }
}

// Names longer than the field are cut at its end; blanks show as dots.
void DrawCommandName(screen::TextLayer& text, int row, std::string_view name) {
  text.SetCursor(kCommandColumn, row);
  text.SetTextColour(kValueColour);
  for (std::size_t k = 0; k < static_cast<std::size_t>(kCommandCells); ++k) {
    if (k < name.size() && name[k] != ' ') {
      WriteChar(text, name[k]);
    } else {
      WriteDot(text);
    }
  }
}

void DrawVolumeBar(screen::TextLayer& text, int row, const ChannelRowData& channel, bool keyOff) {
  const int lit = keyOff ? 0 : (channel.volumeBar + 1) / 2;
  for (int cell = 1; cell <= kBarCells; ++cell) {
    text.PutCell(kBarColumn + cell - 1, row, cell <= lit ? kLitGlyph : kDotGlyph, BarColour(cell));
  }
}

}  // namespace

bool IsChannelActive(const ChannelRowData& channel) {
  return (channel.volume != 0 || !channel.commandName.empty()) && channel.note != kKeyOffNote;
}

void DrawChannelRow(screen::TextLayer& text, int channelIndex, const ChannelRowData& channel,
                    const NoteNames& noteNames) {
  if (channelIndex < 0 || channelIndex >= kChannelRowCount) return;
  const int row = channelIndex + kFirstRow;
  const bool active = IsChannelActive(channel);
  const bool keyOff = channel.note == kKeyOffNote;
  const std::uint8_t numberColour = active ? kValueColour : kIdleColour;

  text.SetTextColour(numberColour);
  text.SetCursor(kNumberColumn, row);
  text.WriteText(FormatTwoDigits(static_cast<std::uint16_t>(channelIndex + 1)));
  text.SetCursor(kInstrumentColumn, row);
  text.WriteText(FormatTwoDigits(channel.instrument));

  if (active) {
    DrawSampleName(text, row, channel.sampleName);
  } else {
    FillDots(text, kSampleColumn, row, kSampleCells);
  }

  if (channel.volume == 0 || keyOff) {
    FillDots(text, kNoteColumn, row, kNoteCells);
  } else {
    text.SetCursor(kNoteColumn, row);
    text.SetTextColour(kValueColour);
    text.WriteText(NoteText(noteNames, channel.note));
  }

  if (channel.commandName.empty()) {
    FillDots(text, kCommandColumn, row, kCommandCells);
  } else {
    DrawCommandName(text, row, channel.commandName);
  }

  const bool volumeLit = active || !channel.commandName.empty();
  text.SetTextColour(volumeLit ? kValueColour : kIdleColour);
  text.SetCursor(kVolumeColumn, row);
  if (keyOff) {
    text.WriteText("OO");
  } else {
    const std::uint16_t shown = channel.volume == kFullVolume ? 64 : channel.volume;
    text.WriteText(FormatTwoDigits(shown));
  }

  DrawVolumeBar(text, row, channel, keyOff);

  text.SetCursor(kPanningColumn, row);
  WritePanning(text, channel.panning, active);
}

}  // namespace orvesta::display
