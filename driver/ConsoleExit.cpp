/*
 * Writes closing lines both to the text screen and to the front end, and ends the program by
 * throwing ProgramExit after a sound error.
 */
#include "driver/ConsoleExit.h"

#include "driver/ProgramExit.h"

namespace orvesta::driver {

void WriteConsoleLine(screen::TextLayer& text, std::string_view line, bool isError) {
  text.WriteLine(line);
  text.Front().EmitConsoleLine(line, isError);
}

void SoundErrorExit(screen::TextLayer& text, sound::SoundSystem& sound, sound::SoundError error) {
  // Closed before anything is written, because a failure here decides which message is shown.
  const sound::SoundError closeError = sound.SoundClose();
  text.SetTextMode25();
  WriteConsoleLine(text,
                   closeError != sound::SoundError::kOk ? sound::SoundCloseErrorLine(closeError)
                                                        : sound::SoundErrorLine(error),
                   true);
  throw ProgramExit{kExitFailure};
}

}  // namespace orvesta::driver
