#pragma once
// A Scream Tracker 3 module as our own reader gives it: the facts the program shows, the
// pattern events the player plays and the channel status reports, and the file bytes the
// samples are decoded from.

#include <array>
#include <cstdint>
#include <vector>

#include "sound/s3m/S3mFormat.h"

namespace orvesta::sound::s3m {

// One channel's entry in one row, as stored in the packed pattern data.
struct PatternEvent {
  std::uint8_t mask = 0;           // 0 when the row has no entry for the channel
  std::uint8_t note = kEmptyNote;  // hi nibble octave, lo nibble semitone; 254 note off
  std::uint8_t instrument = 0;
  std::uint8_t volume = kEmptyVolume;
  std::uint8_t command = 0;  // 1..26 for A..Z, 0 for none
  std::uint8_t parameter = 0;
};

struct Pattern {
  std::array<std::array<PatternEvent, kS3mChannels>, kRowsPerPattern> rows{};
};

// One instrument header as stored, with the sample's place checked against the file.
struct InstrumentInfo {
  std::uint8_t type = 0;        // 0 empty, 1 sample, 2..7 AdLib
  std::array<char, 28> name{};  // as stored, padded with zero bytes
  std::array<char, 12> fileName{};
  std::uint32_t dataOffset = 0;  // file offset of the sample data
  std::uint32_t length = 0;      // in samples, cut to what the file holds
  std::uint32_t loopBegin = 0;
  std::uint32_t loopEnd = 0;
  std::uint8_t volume = 0;
  std::uint8_t flags = 0;  // bit 0 loop, bit 1 stereo, bit 2 16-bit
  std::uint8_t pack = 0;   // 4: ModPlug's 4-bit ADPCM (8-bit samples only), 0 as stored
  std::uint32_t c2spd = 0;
  std::uint16_t gusAddress = 0;  // where Scream Tracker 3 last put the sample in a GUS's memory
  // An AdLib instrument's registers, modulator before carrier: characteristic (0x20), key
  // scale and level (0x40), attack and decay (0x60), sustain and release (0x80), waveform
  // (0xE0), then feedback and connection (0xC0) and a byte the chip does not use.
  std::array<std::uint8_t, 12> adlib{};
  bool truncated = false;  // the header asked for more data than the file holds
};

struct Module {
  std::array<char, 28> songName{};  // as stored, padded with zero bytes
  std::uint16_t songLength = 0;     // order count less the 255 markers at the end
  std::uint16_t instrumentCount = 0;
  std::uint16_t patternCount = 0;
  std::uint16_t channelCount = 0;            // one more than the highest enabled channel used
  std::vector<std::uint8_t> instrumentUsed;  // index 0 for instrument 1

  std::uint8_t initialSpeed = 6;
  std::uint8_t initialTempo = 125;
  std::uint8_t globalVolume = 64;
  std::uint8_t masterVolumeByte = 0xB0;  // bit 7 stereo, bits 0..6 mixing volume
  std::array<std::uint8_t, kS3mChannels> channelSettings{};  // 255 unused; bit 7 disabled
  std::array<std::uint8_t, kS3mChannels> defaultPanning{};   // valid where bit 5 is set
  bool hasDefaultPanning = false;
  std::vector<std::uint8_t> orders;  // the whole order list, 254 and 255 markers included
  std::vector<Pattern> patterns;
  std::vector<InstrumentInfo> instruments;  // instrumentCount headers, index 0 for number 1
  std::uint16_t trackerVersion = 0;
  std::uint16_t flags = 0;              // bit 4 Amiga limits, bit 6 fast volume slides
  bool signedSamples = false;           // sample format 1; 2 (unsigned) is the usual
  std::vector<std::uint8_t> fileBytes;  // the file as read; the sample data lies in it
};

}  // namespace orvesta::sound::s3m
