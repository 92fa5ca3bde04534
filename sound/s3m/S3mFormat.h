#pragma once
// The numbers of the S3M file format that more than one part of the program reads: what a
// pattern, order list and header hold and how the bytes say it.

#include <cstdint>

namespace orvesta::sound::s3m {

inline constexpr int kRowsPerPattern = 64;
inline constexpr int kS3mChannels = 32;

// Pattern events.
inline constexpr std::uint8_t kEmptyNote = 255;
inline constexpr std::uint8_t kNoteOff = 254;
inline constexpr std::uint8_t kEmptyVolume = 255;

// Makes a note byte: octave * 16 + semitone (0 = C .. 11 = B).
constexpr std::uint8_t S3mNote(int octave, int semitone) {
  return static_cast<std::uint8_t>(octave * 16 + semitone);
}
// The command number (1..26) an effect letter 'A'..'Z' is stored as; 0 is no command.
constexpr std::uint8_t S3mCommand(char letter) {
  return static_cast<std::uint8_t>(letter - 'A' + 1);
}

// Order list entries past the patterns: a position to pass over, and the end of the song.
inline constexpr std::uint8_t kOrderSkip = 254;
inline constexpr std::uint8_t kOrderEnd = 255;

// Channel settings: 0..7 left PCM, 8..15 right PCM, 16..31 AdLib; 255 unused; bit 7 disabled.
inline constexpr std::uint8_t kChannelUnused = 255;
inline constexpr std::uint8_t kChannelDisabled = 0x80;
// A default panning entry counts where this bit is set; the low nibble is the position.
inline constexpr std::uint8_t kDefaultPanningValid = 0x20;

// The master volume byte: bit 7 stereo, bits 0..6 the mixing volume.
inline constexpr std::uint8_t kMasterStereo = 0x80;

// Header flags.
inline constexpr std::uint16_t kFlagVibratoOld = 0x01;
inline constexpr std::uint16_t kFlagAmigaLimits = 0x10;
inline constexpr std::uint16_t kFlagFastVolumeSlides = 0x40;

// The tracker version word Scream Tracker 3 writes: 0x13 and its minor version.
inline constexpr std::uint16_t kVersionSt300 = 0x1300;
inline constexpr std::uint16_t kVersionSt301 = 0x1301;
inline constexpr std::uint16_t kVersionSt320 = 0x1320;

}  // namespace orvesta::sound::s3m
