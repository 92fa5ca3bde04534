#pragma once
// Our reader of Scream Tracker 3 modules. Every count, parapointer and length is checked
// against the file before anything is read through it, so a damaged or cut file gives an
// error code and never a read outside the bytes handed in.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "sound/SoundError.h"
#include "sound/s3m/Module.h"

namespace orvesta::sound::s3m {

// Fills module from the bytes of an S3M file (fileBytes gets a copy). Codes: kInvalidModule
// for a bad header or no order positions, kInvalidInstrument for a bad instrument header,
// kInvalidPatternData for packed pattern data that does not fit. On error module is left empty.
//
// Sample data that runs past the end of the file is cut to what the file holds (the
// instrument is marked truncated) rather than refused: files cut short in their last sample
// are common and still play.
SoundError ReadS3m(std::span<const std::uint8_t> bytes, Module& module);

// The same, and on error `reason` says what is wrong in words for the listener: "not an S3M
// module", or "damaged S3M module: " and what the reader found ("the sample 3 data runs past
// the end of the file").
SoundError ReadS3m(std::span<const std::uint8_t> bytes, Module& module, std::string& reason);

// Reads the whole file and then ReadS3m. kFileDoesNotExist, kUnableToOpenFile (also for
// anything that is not a regular file: the open never blocks, and the type is that of what
// was opened), kUnableToReadFile.
SoundError LoadS3mFile(const std::filesystem::path& path, Module& module);
// The same with the reason of a failure ("no such file", "not a regular file", as ReadS3m's).
SoundError LoadS3mFile(const std::filesystem::path& path, Module& module, std::string& reason);

}  // namespace orvesta::sound::s3m
