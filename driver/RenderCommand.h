#pragma once
// `orvesta --render OUT FILE`: the module played from its first row to the end of the song,
// as fast as it renders, into a sound file instead of the sound card.

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "sound/st3/Writer.h"

namespace orvesta::driver {

struct RenderRequest {
  std::filesystem::path module;
  std::string output;                // a WAV or FLAC file; "-" for standard output
  std::ostream* problems = nullptr;  // "NAME: reason" when the module or the output fails
  std::FILE* progress = nullptr;     // where the progress bar goes; none when null
  // A song that never reaches its end (a loop with no way out) is cut after this much, with
  // a note on `problems`: the file stays playable and the disk does not fill up.
  int longestSeconds = 3600;
  sound::st3::RuleChoice rules = sound::st3::RuleChoice::kAsWritten;
};

// The exit status: 0 when the song is written (cut or not), 1 when it cannot be.
int RunRender(const RenderRequest& request);

}  // namespace orvesta::driver
