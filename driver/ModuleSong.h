#pragma once
// The playback of a module that is not one of the disk's six songs. The disk's songs come with
// texts written for them; any other file has only what its tracker stored, so the texts are
// made from the module itself: instrument names become the sample names and the comment
// (trackers' authors leave their messages in the instrument names), and the file name is shown
// as DOS would show it. The file names no composer, so that field keeps its dots.

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/PlaybackSong.h"
#include "sound/s3m/Module.h"

namespace orvesta::driver {

// The song of `module`, read from `file`: sample names cut to the field's 14 cells, by
// instrument number; the comment one line an instrument name, cut or padded to 38 characters,
// without the empty names at the end and with blank lines up to the six the panel shows (also
// for a module with fewer than six instruments).
PlaybackSong ModuleSong(const sound::s3m::Module& module, std::filesystem::path file);

// The name as a DOS directory would show it: upper case, at most 8 characters before the dot
// and 3 after it. The extension is what follows the last dot; dots and spaces elsewhere are
// dropped, as no DOS name holds them, so the field's dot always marks the extension. Anything
// outside printable ASCII (a UTF-8 letter, a control byte) shows as "_". A name without a dot
// (or with nothing after it) gives the name alone, without a dot.
std::string DosFileName(std::string_view baseName);

// The DOS names of a list of files, one for each base name in order, told apart as a DOS
// directory tells apart long names that shorten alike: the first keeps its name, each later
// one gets a numeric tail in place of the name's end ("LOAD_S~1.S3M", "LOAD_S~2.S3M"), never
// one that another file of the list shows. The same base name again is the same file: it shows
// as it did the first time.
std::vector<std::string> DosFileNames(std::span<const std::string> baseNames);

// The stored instrument name up to its first zero byte (all 28 bytes when none is zero).
std::string StoredName(const std::array<char, 28>& name);

}  // namespace orvesta::driver
