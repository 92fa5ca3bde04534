#pragma once
// Error codes of the sound system and their messages.

#include <string>
#include <string_view>

namespace orvesta::sound {

enum class SoundError : int {
  kOk = 0,
  kUndefined = 1,
  kOutOfMemory = 2,
  kUnableToOpenFile = 13,
  kUnableToReadFile = 14,
  kInvalidModule = 15,
  kInvalidInstrument = 16,
  kInvalidPatternData = 17,
  kInvalidChannelNumber = 18,
  kChannelsNotOpen = 20,
  kHardwareFailure = 21,
  kInvalidArguments = 22,
  kFileDoesNotExist = 23,
};

// The message of a code (1..37); "Undefined error" for codes outside the table.
std::string_view SoundErrorMessage(int code);
inline std::string_view SoundErrorMessage(SoundError error) {
  return SoundErrorMessage(static_cast<int>(error));
}

// The line a failing operation ends the program with: "MIDAS Error: " and the message.
std::string SoundErrorLine(SoundError error);
// The same for a failure while the sound system is being closed.
std::string SoundCloseErrorLine(SoundError error);

}  // namespace orvesta::sound
