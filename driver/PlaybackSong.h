#pragma once
// Everything one playback shows about its song besides what the module says: the file to load,
// the name in the file-name field, the sample names, the comment and the composer credit. The
// disk builds it from its catalogue; a module played from the command line can build it from
// the module's own texts.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/SongTexts.h"
#include "sound/s3m/Module.h"

namespace orvesta::driver {

struct PlaybackSong {
  std::filesystem::path file;             // what LoadModule reads
  std::string fileName;                   // NAME.EXT as the file-name field shows it
  std::vector<std::string> sampleNames;   // element k - 1 names instrument k; may be empty
  std::vector<std::string> commentLines;  // at least six, each as wide as the comment field
  std::string composer;                   // empty: the field keeps its dots
  bool creditsTheDisksComposers = true;   // false: the "Music By" box is emptied
  // The module as read when the texts were made from it, handed to the playback (once) so
  // that what plays is what the texts describe; null: the playback reads `file`.
  std::shared_ptr<sound::s3m::Module> module;

  // The name of instrument k, or the empty text when the song has none for it.
  std::string_view SampleName(int instrument) const;
};

// The song at a menu row, its texts taken from the catalogue (the comment as LoadSongTexts
// leaves it in the buffer), loaded from `file`.
PlaybackSong CatalogueSong(catalogue::SongTexts& texts, unsigned menuRow,
                           std::filesystem::path file);

}  // namespace orvesta::driver
