#include "driver/ConsoleExit.h"

#include <string>

#include "driver/ProgramExit.h"

namespace orvesta::driver {
namespace {

constexpr std::string_view kSoundErrorPrefix = "MIDAS Error: ";
constexpr std::string_view kSoundCloseErrorPrefix = "FATAL MIDAS uninitialization failure: ";

}  // namespace

void WriteConsoleLine(screen::TextLayer& text, std::string_view line, bool isError) {
  text.WriteLine(line);
  text.Front().EmitConsoleLine(line, isError);
}

void SoundErrorExit(screen::TextLayer& text, sound::SoundSystem& sound, sound::SoundError error) {
  const sound::SoundError closeError = sound.SoundClose();
  text.SetTextMode25();
  const bool closeFailed = closeError != sound::SoundError::kOk;
  const std::string line = std::string(closeFailed ? kSoundCloseErrorPrefix : kSoundErrorPrefix) +
                           std::string(sound::SoundErrorMessage(closeFailed ? closeError : error));
  WriteConsoleLine(text, line, true);
  throw ProgramExit{kExitFailure};
}

}  // namespace orvesta::driver
