#pragma once
// Builds Scream Tracker 3 module files in code: the demo songs and the test fixtures come from
// here, so every module the project makes itself is laid out the same way.
//
// File layout written: header (0x60 bytes), order list, instrument and pattern parapointers,
// the default panning table when any channel has a default panning, then (each on a 16-byte
// boundary) the 80-byte instrument headers, the packed patterns and the sample data. Patterns
// go before the samples so their 16-bit parapointers stay small however large the samples are.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sound/s3m/Module.h"

namespace orvesta::sound::s3m {

// One of the 32 channel settings of the header.
struct S3mChannel {
  bool enabled = false;
  std::uint8_t pcmChannel = 0;                 // 0..7 left PCM channels, 8..15 right ones
  std::optional<std::uint8_t> defaultPanning;  // 0 (left) .. 15 (right); written with flag 252
};

// A sampled instrument. An instrument without sample data is written as an empty slot.
struct S3mInstrument {
  std::string name;      // at most 27 characters (the 28th byte stays zero)
  std::string fileName;  // DOS file name, at most 12 characters
  bool sixteenBit = false;
  std::vector<std::int16_t> data;  // signed samples; -128..127 when 8-bit
  bool loop = false;
  std::uint32_t loopBegin = 0;  // in samples
  std::uint32_t loopEnd = 0;    // in samples, one past the last looped sample
  std::uint8_t volume = 64;     // 0..64
  std::uint32_t c2spd = 8363;
  // An AdLib instrument: its twelve register bytes, in place of sample data.
  std::optional<std::array<std::uint8_t, 12>> adlib;
  // Its kind: 2 melody, 3 bass drum, 4 snare, 5 tom, 6 cymbal, 7 hi-hat.
  std::uint8_t adlibType = 2;
};

struct S3mBuildResult {
  std::vector<std::uint8_t> bytes;  // the file; empty on failure
  std::string error;                // why the module could not be built; empty on success
  bool Ok() const { return error.empty(); }
};

class S3mWriter {
 public:
  S3mWriter();

  void SetSongName(std::string_view name);  // at most 28 bytes are stored
  void SetInitialSpeed(std::uint8_t speed) { initialSpeed_ = speed; }
  void SetInitialTempo(std::uint8_t tempo) { initialTempo_ = tempo; }
  void SetGlobalVolume(std::uint8_t volume) { globalVolume_ = volume; }
  // Mixing volume 16..127 and the stereo flag (bit 7 of the header's master-volume byte).
  void SetMasterVolume(std::uint8_t volume, bool stereo);
  void SetChannel(int channel, const S3mChannel& setting);
  // The channel becomes AdLib melody channel 0..8 or drum 9..13 (bass drum, snare, tom,
  // cymbal, hi-hat): setting 16..29, enabled.
  void SetAdlibChannel(int channel, int adlibChannel);
  // Enables channels 0..count-1, alternating left and right as trackers usually set them up.
  void EnableChannels(int count);
  // Sample data written unsigned (2, the usual) or signed (1).
  void SetSignedSamples(bool isSigned) { signedSamples_ = isSigned; }

  // Returns the instrument's number, counting from 1 as the patterns name it.
  int AddInstrument(S3mInstrument instrument);
  // Returns the new, empty pattern's index (0-based).
  int AddPattern();
  int PatternCount() const { return static_cast<int>(patterns_.size()); }
  // Events on channels 0..31: note 255 empty or 254 key-off, instrument 0 none, volume 255
  // none, command 0 none. The mask byte is worked out from these fields.
  void SetEvent(int pattern, int row, int channel, const PatternEvent& event);
  Pattern& PatternAt(int pattern) { return patterns_.at(pattern); }

  // The whole order list; 254 (skip) and 255 (end) markers are written as given.
  void SetOrders(std::vector<std::uint8_t> orders) { orders_ = std::move(orders); }

  // Pads the file with zero bytes after the last sample to exactly this size. Building fails
  // when the content alone is larger.
  void PadToSize(std::size_t size) { padToSize_ = size; }

  S3mBuildResult Build() const;

 private:
  std::array<char, 28> songName_{};
  std::uint8_t initialSpeed_ = 6;
  std::uint8_t initialTempo_ = 125;
  std::uint8_t globalVolume_ = 64;
  std::uint8_t masterVolumeByte_ = 0x80 | 48;
  bool signedSamples_ = false;
  std::array<S3mChannel, kS3mChannels> channels_{};
  std::array<int, kS3mChannels> adlibChannels_{};  // -1 for a PCM channel
  std::vector<S3mInstrument> instruments_;
  std::vector<Pattern> patterns_;
  std::vector<std::uint8_t> orders_;
  std::optional<std::size_t> padToSize_;
};

}  // namespace orvesta::sound::s3m
