/*
 * Holds the catalogue's texts as run-time copies and answers lookups that count from 1, giving an
 * empty text for a number out of range. InitSampleNames has to run before a name can be found,
 * because until then every table's slotCount is 0. LoadSongTexts refills the one comment buffer
 * for each song.
 */
#include "catalogue/SongTexts.h"

#include <cassert>

namespace orvesta::catalogue {

std::string_view SampleNameTable::Name(int instrument) const {
  // 0 is what a channel reports before it has played an instrument; numbers above N come from
  // a module with more instruments than the table knows.
  if (instrument < 1 || instrument > slotCount) return {};
  return names[static_cast<std::size_t>(instrument - 1)];
}

std::string_view SongComment::Line(int number) const {
  if (number < 1 || number > kMaxCommentLines) return {};
  return lines[static_cast<std::size_t>(number - 1)];
}

void SongTexts::InitSampleNames() {
  for (std::size_t song = 0; song < sampleNames_.size(); ++song) {
    const auto& source = SongCatalogue[song].sampleNames;
    SampleNameTable& table = sampleNames_[song];
    table.slotCount = static_cast<int>(source.size());
    // names has kMaxSampleSlots elements, so a catalogue entry may list at most 22 names.
    for (std::size_t k = 0; k < source.size(); ++k) table.names[k] = source[k];
  }
}

void SongTexts::LoadSongTexts(unsigned menuRow) {
  const auto& lines = SongByMenuRow(menuRow).commentLines;
  for (std::size_t n = 0; n < lines.size(); ++n) comment_.lines[n] = lines[n];
  comment_.lineCount = static_cast<std::uint8_t>(lines.size());
}

std::string_view SongTexts::SampleName(int songNumber, int instrument) const {
  if (songNumber < 1 || songNumber > kSongCount) return {};
  return SampleNames(songNumber).Name(instrument);
}

// Asserts the range instead of answering with an empty text, so SampleName tests the number before
// it calls this.
const SampleNameTable& SongTexts::SampleNames(int songNumber) const {
  assert(songNumber >= 1 && songNumber <= kSongCount);
  return sampleNames_[static_cast<std::size_t>(songNumber - 1)];
}

}  // namespace orvesta::catalogue
