#pragma once
// The song texts of a module that is not one of the disk's six songs. The disk's songs come
// with texts written for them; any other file has only what its tracker stored, so the texts
// are made from the module itself: instrument names become the sample names and the comment
// (trackers' authors leave their messages in the instrument names), and the file name is shown
// as DOS would show it.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sound/Module.h"

namespace orvesta::driver {

struct ModuleTexts {
  std::string fileName;                   // NAME.EXT as the file-name field shows it
  std::vector<std::string> sampleNames;   // element k - 1 names instrument k; 14 cells at most
  std::vector<std::string> commentLines;  // 38 characters each; at least six lines
  // The file names no composer: nothing is written, so the field keeps the image's dots.
  std::string composer;

  // The name of instrument k, or the empty text when the module has no instrument k.
  std::string_view SampleName(int instrument) const;
};

// baseName: the file's name without its folder.
ModuleTexts MakeModuleTexts(const sound::Module& module, std::string_view baseName);

// The name as a DOS directory would show it: upper case, at most 8 characters before the dot
// and 3 after it. The extension is what follows the last dot; dots and spaces elsewhere are
// dropped, as no DOS name holds them, so the field's dot always marks the extension. Anything
// outside printable ASCII (a UTF-8 letter, a control byte) shows as "_". A name without a dot
// gives the name alone, without a dot.
std::string DosFileName(std::string_view baseName);

// The stored instrument name up to its first zero byte (all 28 bytes when none is zero).
std::string StoredName(const std::array<char, 28>& name);

}  // namespace orvesta::driver
