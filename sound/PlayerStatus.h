#pragma once
// The records the sound system hands to the program: the facts of a loaded module and the
// snapshot of the playing song, one ChannelStatus per channel.

#include <array>
#include <cstdint>
#include <vector>

#include "sound/s3m/S3mFormat.h"

namespace orvesta::sound {

inline constexpr int kMaxChannels = s3m::kS3mChannels;
inline constexpr std::uint8_t kKeyOffNote = s3m::kNoteOff;

struct ChannelStatus {
  std::uint8_t rowFlags = 0;     // mask byte of the channel's entry in the row played last
  std::uint8_t note = 0;         // octave * 16 + semitone; 254 key-off; 0 before the first note
  std::uint8_t instrument = 0;   // 1..instrumentCount; 0 before the first
  std::uint8_t volume = 0;       // 0..63 (64 in the module is held as 63)
  std::uint8_t command = 0;      // 1..26 for A..Z; S as 32 + high nibble; 0 for none
  std::uint8_t infoByte = 0;     // the parameter; for S the low nibble only
  std::uint8_t volumeBar = 0;    // the volume meter scaled by the master volume, 0..63
  const char* commandName = "";  // never null; empty when the command has no name
};

struct PlayerStatus {
  std::uint16_t channelCount = 0;
  std::uint16_t newRow = 0;
  std::uint16_t speed = 6;
  std::uint16_t tempo = 125;
  std::uint16_t position = 0;
  std::uint16_t pattern = 0;
  std::uint16_t row = 0;
  std::uint16_t loopCount = 0;
  std::array<ChannelStatus, kMaxChannels> channels{};
};

// Tells whether a reader of the status would find nothing new in a later one (newRow aside:
// it is worked out at each read).
using StatusAlike = bool (*)(const PlayerStatus& later, const PlayerStatus& shown);

// The text of a command number as ChannelStatus reports it ("" when it has none).
const char* CommandName(std::uint8_t command);

}  // namespace orvesta::sound
