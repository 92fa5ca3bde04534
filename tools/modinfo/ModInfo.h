#pragma once
// orvesta-modinfo: what our S3M reader makes of module files, one JSON line per file, for
// people preparing the disk and for scripts that check the songs.

#include <array>
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "sound/SoundError.h"
#include "sound/s3m/Module.h"

namespace orvesta::tools {

// The stored song name as text: trailing zero bytes dropped, code page 437 as UTF-8.
std::string SongNameText(const std::array<char, 28>& songName);

// Loads the file as the disk loads a song (our reader, then the player library's own check),
// so the tool refuses exactly what the disk would refuse; `problem` is then the line to show,
// "orvesta-modinfo: FILE: reason", in the words `orvesta FILE...` uses.
sound::SoundError LoadModuleAsTheDiskDoes(const std::filesystem::path& file,
                                          std::unique_ptr<sound::s3m::Module>& module,
                                          std::string& problem);

// The facts line of one module read from `file`.
std::string ModuleFactsJson(const sound::s3m::Module& module, std::string_view file);

// The whole tool: arguments without the program name; facts on out, "orvesta-modinfo: FILE:
// reason" on err for each file that does not load; --version, --help. Returns the exit status: 0, 1
// when a file failed or the output could not be written (said on err), 2 for a usage error.
int RunModInfo(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);

}  // namespace orvesta::tools
