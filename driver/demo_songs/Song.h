#pragma once
// A demo song as the composer builds it, before it becomes module bytes: header facts, channel
// layout, instruments, pattern grids and the order list.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/demo_songs/Instruments.h"
#include "sound/s3m/S3mFormat.h"

namespace orvesta::driver::demo_songs {

inline constexpr int kRows = sound::s3m::kRowsPerPattern;
inline constexpr int kMaxChannels = sound::s3m::kS3mChannels;
inline constexpr std::uint8_t kNoNote = sound::s3m::kEmptyNote;
inline constexpr std::uint8_t kKeyOff = sound::s3m::kNoteOff;
inline constexpr std::uint8_t kNoVolume = sound::s3m::kEmptyVolume;
inline constexpr std::uint8_t kSkipOrder = sound::s3m::kOrderSkip;

struct Cell {
  std::uint8_t note = kNoNote;  // octave * 16 + semitone, or kKeyOff
  std::uint8_t instrument = 0;  // 1-based, 0 for none
  std::uint8_t volume = kNoVolume;
  std::uint8_t command = 0;  // 1..26 for A..Z
  std::uint8_t parameter = 0;

  bool Empty() const {
    return note == kNoNote && instrument == 0 && volume == kNoVolume && command == 0;
  }
};

struct PatternGrid {
  std::array<std::array<Cell, kMaxChannels>, kRows> rows{};
};

struct ChannelLayout {
  bool right = false;  // which side of the stereo field the channel plays on
  int panning = -1;    // 0..15 default panning, or -1 for the side's default
};

struct Song {
  std::string fileName;
  std::string title;
  std::uint32_t expectedSize = 0;
  std::uint8_t speed = 6;
  std::uint8_t tempo = 125;
  std::uint8_t globalVolume = 64;
  std::uint8_t masterVolume = 0xB0;      // stereo, mixing volume 48
  std::vector<ChannelLayout> channels;   // channel 0 first; all enabled
  std::vector<SynthSample> instruments;  // instrument 1 first
  std::vector<PatternGrid> patterns;
  std::vector<std::uint8_t> orders;  // may hold kSkipOrder
  // The instrument whose sample grows to use the file's spare bytes, and how to render it at
  // a given length in samples (a longer render, never a repeat).
  int fillerInstrument = -1;  // 0-based index into instruments
  std::function<SynthSample(std::size_t samples)> renderFiller;
};

}  // namespace orvesta::driver::demo_songs
