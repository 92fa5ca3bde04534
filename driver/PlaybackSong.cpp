#include "driver/PlaybackSong.h"

#include "catalogue/SongCatalogue.h"

namespace orvesta::driver {
namespace {

// The composers of the disk's six songs, credited in the information panel.
constexpr std::string_view kDiskComposers = "Dravik/Kelvrane";

}  // namespace

std::string_view PlaybackSong::SampleName(int instrument) const {
  // 0 is what a channel reports before it has played an instrument.
  if (instrument < 1 || instrument > static_cast<int>(sampleNames.size())) return {};
  return sampleNames[static_cast<std::size_t>(instrument - 1)];
}

PlaybackSong CatalogueSong(catalogue::SongTexts& texts, unsigned menuRow,
                           std::filesystem::path file) {
  const catalogue::SongEntry& entry = catalogue::SongByMenuRow(menuRow);
  const int songNumber = catalogue::SongNumberOfMenuRow(menuRow);
  PlaybackSong song;
  song.file = std::move(file);
  song.fileName = std::string(entry.fileName);
  const catalogue::SampleNameTable& names = texts.SampleNames(songNumber);
  for (int k = 1; k <= names.slotCount; ++k) song.sampleNames.emplace_back(names.Name(k));
  texts.LoadSongTexts(menuRow);
  const catalogue::SongComment& comment = texts.Comment();
  for (int n = 1; n <= comment.lineCount; ++n) song.commentLines.emplace_back(comment.Line(n));
  song.composer = std::string(kDiskComposers);
  return song;
}

}  // namespace orvesta::driver
