/*
 * Turns sound error codes into the text shown to the user. Both line builders go through one
 * lookup and differ only in their prefix. A code is used directly as the table index, so inserting
 * or reordering texts would shift the message of every code after that point.
 */
#include "sound/SoundError.h"

#include <array>

namespace orvesta::sound {
namespace {

// Index = code; the texts are what the driver prints after "MIDAS Error: ".
constexpr std::array<std::string_view, 38> kMessages = {
    "",
    "Undefined error",
    "Out of conventional memory",
    "Conventional memory heap corrupted",
    "Invalid conventional memory block",
    "Out of EMS memory",
    "EMS memory heap corrupted",
    "Invalid EMS memory block",
    "Expanded Memory Manager failure",
    "Out of soundcard memory",
    "Soundcard memory heap corrupted",
    "Invalid soundcard memory block",
    "Out of instrument handles",
    "Unable to open file",
    "Unable to read file",
    "Invalid module file",
    "Invalid instrument in module",
    "Invalid pattern data in module",
    "Invalid channel number",
    "Invalid instrument handle",
    "Sound Device channels not open",
    "Sound Device hardware failure",
    "Invalid function arguments",
    "File does not exist",
    "Invalid file handle",
    "Access denied",
    "File exists",
    "Too many open files",
    "Disk full",
    "Unexpected end of file",
    "Invalid path",
    "Unable to write file",
    "Unable to lock Virtual DMA buffer",
    "Unable to use Virtual DMA Services",
    "Invalid Virtual DMA Service version",
    "DPMI failure",
    "Invalid segment descriptor",
    "Out of system resources",
};

}  // namespace

// Codes below 1, zero included, and codes past the last entry, 37, give "Undefined error"; 13
// gives "Unable to open file". The view points at a string literal, so it stays valid for the
// whole run.
std::string_view SoundErrorMessage(int code) {
  if (code < 1 || code >= static_cast<int>(kMessages.size())) return kMessages[1];
  return kMessages[code];
}

// There is no special case for success, so callers decide beforehand whether there is an error to
// print.
std::string SoundErrorLine(SoundError error) {
  return "MIDAS Error: " + std::string(SoundErrorMessage(error));
}

std::string SoundCloseErrorLine(SoundError error) {
  return "FATAL MIDAS uninitialization failure: " + std::string(SoundErrorMessage(error));
}

}  // namespace orvesta::sound
