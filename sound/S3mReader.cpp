#include "sound/S3mReader.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace orvesta::sound {
namespace {

constexpr std::size_t kHeaderSize = 0x60;
constexpr std::size_t kInstrumentSize = 0x50;
constexpr std::size_t kPanningTableSize = 32;
constexpr std::uint8_t kDefaultPanningFlag = 252;
constexpr std::uint8_t kEndMarker = 255;
constexpr std::uint8_t kCommandT = 20;
constexpr std::uint8_t kAdpcmPack = 4;
constexpr std::size_t kAdpcmTable = 16;
constexpr std::size_t kMaxOrders = 256;
constexpr std::size_t kMaxInstruments = 99;
constexpr std::size_t kMaxPatterns = 256;
// Sample segments have 24 bits of 16-byte paragraphs; nothing in a module lies beyond.
constexpr std::uintmax_t kMaxFileSize = std::uintmax_t{1} << 28;

// Little-endian reads that the caller has bounds-checked with Holds first.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Size() const { return bytes_.size(); }
  bool Holds(std::size_t offset, std::size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  std::uint8_t Get8(std::size_t at) const { return bytes_[at]; }
  std::uint16_t Get16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
  }
  std::uint32_t Get32(std::size_t at) const {
    return Get16(at) | (static_cast<std::uint32_t>(Get16(at + 2)) << 16);
  }
  template <std::size_t N>
  void Copy(std::size_t at, std::array<char, N>& out) const {
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), N, out.begin());
  }
  bool Matches(std::size_t at, std::string_view text) const {
    if (!Holds(at, text.size())) return false;
    return std::equal(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

struct Layout {
  std::size_t instrumentPointers = 0;
  std::size_t patternPointers = 0;
};

// The fixed part of the header says whether this is an S3M file at all.
bool IsS3mHeader(const Bytes& file) {
  return file.Holds(0, kHeaderSize) && file.Matches(0x2C, "SCRM") && file.Get8(0x1D) == 16;
}

SoundError ReadHeader(const Bytes& file, Module& module, Layout& layout) {
  if (!IsS3mHeader(file)) return SoundError::kInvalidModule;
  const std::size_t orderCount = file.Get16(0x20);
  const std::size_t instrumentCount = file.Get16(0x22);
  const std::size_t patternCount = file.Get16(0x24);
  if (orderCount > kMaxOrders || instrumentCount > kMaxInstruments || patternCount > kMaxPatterns) {
    return SoundError::kInvalidModule;
  }
  layout.instrumentPointers = kHeaderSize + orderCount;
  layout.patternPointers = layout.instrumentPointers + 2 * instrumentCount;
  const std::size_t pointersEnd = layout.patternPointers + 2 * patternCount;
  if (!file.Holds(kHeaderSize, pointersEnd - kHeaderSize)) return SoundError::kInvalidModule;

  file.Copy(0, module.songName);
  module.instrumentCount = static_cast<std::uint16_t>(instrumentCount);
  module.patternCount = static_cast<std::uint16_t>(patternCount);
  module.trackerVersion = file.Get16(0x28);
  module.flags = file.Get16(0x26);
  module.signedSamples = file.Get16(0x2A) == 1;
  module.globalVolume = file.Get8(0x30);
  module.initialSpeed = file.Get8(0x31);
  module.initialTempo = file.Get8(0x32);
  module.masterVolumeByte = file.Get8(0x33);
  for (int channel = 0; channel < kS3mChannels; ++channel) {
    module.channelSettings[channel] = file.Get8(0x40 + channel);
  }
  module.orders.resize(orderCount);
  for (std::size_t i = 0; i < orderCount; ++i) module.orders[i] = file.Get8(kHeaderSize + i);

  // The song ends before the run of end markers that closes the order list.
  std::size_t songLength = orderCount;
  while (songLength > 0 && module.orders[songLength - 1] == kEndMarker) --songLength;
  if (songLength == 0) return SoundError::kInvalidModule;
  module.songLength = static_cast<std::uint16_t>(songLength);

  if (file.Get8(0x35) == kDefaultPanningFlag) {
    if (!file.Holds(pointersEnd, kPanningTableSize)) return SoundError::kInvalidModule;
    module.hasDefaultPanning = true;
    for (int channel = 0; channel < kS3mChannels; ++channel) {
      module.defaultPanning[channel] = file.Get8(pointersEnd + channel);
    }
  }
  return SoundError::kOk;
}

// Where the sample's data lies and how much of it the file holds.
void PlaceSampleData(const Bytes& file, std::size_t header, InstrumentInfo& info) {
  info.dataOffset =
      ((static_cast<std::uint32_t>(file.Get8(header + 0x0D)) << 16) | file.Get16(header + 0x0E)) *
      16u;
  const std::size_t bytesPerSample = ((info.flags & 4) ? 2 : 1) * ((info.flags & 2) ? 2 : 1);
  const std::size_t stored = info.dataOffset < file.Size() ? file.Size() - info.dataOffset : 0;
  std::size_t available = stored / bytesPerSample;
  if (info.pack == kAdpcmPack) {
    // A table of 16 steps, then two samples a byte.
    available = stored > kAdpcmTable ? (stored - kAdpcmTable) * 2 : 0;
  }
  if (info.length > available) {
    info.length = static_cast<std::uint32_t>(available);
    info.truncated = true;
  }
  info.loopEnd = std::min(info.loopEnd, info.length);
  info.loopBegin = std::min(info.loopBegin, info.loopEnd);
}

SoundError ReadInstrument(const Bytes& file, std::size_t pointer, InstrumentInfo& info) {
  // A zero parapointer is how some trackers store an unused slot.
  if (pointer == 0) return SoundError::kOk;
  const std::size_t header = pointer * 16;
  if (!file.Holds(header, kInstrumentSize)) return SoundError::kInvalidInstrument;
  info.type = file.Get8(header);
  if (info.type > 7) return SoundError::kInvalidInstrument;
  file.Copy(header + 0x01, info.fileName);
  file.Copy(header + 0x30, info.name);
  info.volume = file.Get8(header + 0x1C);
  if (info.type != 1) return SoundError::kOk;  // empty or AdLib: no sample data

  if (!file.Matches(header + 0x4C, "SCRS")) return SoundError::kInvalidInstrument;
  info.length = file.Get32(header + 0x10);
  info.loopBegin = file.Get32(header + 0x14);
  info.loopEnd = file.Get32(header + 0x18);
  info.flags = file.Get8(header + 0x1F);
  // ModPlug packs 8-bit samples as 4-bit ADPCM and marks them so; nothing else packs them.
  if (file.Get8(header + 0x1E) == kAdpcmPack && (info.flags & 6) == 0) info.pack = kAdpcmPack;
  info.c2spd = file.Get32(header + 0x20);
  info.gusAddress = file.Get16(header + 0x28);
  PlaceSampleData(file, header, info);
  return SoundError::kOk;
}

SoundError ReadInstruments(const Bytes& file, const Layout& layout, Module& module) {
  module.instruments.resize(module.instrumentCount);
  for (std::size_t i = 0; i < module.instrumentCount; ++i) {
    const SoundError error =
        ReadInstrument(file, file.Get16(layout.instrumentPointers + 2 * i), module.instruments[i]);
    if (error != SoundError::kOk) return error;
  }
  return SoundError::kOk;
}

// Unpacks rows until 64 are done or the packed data ends at a row's end; an entry cut off by
// the end of the data is an error.
SoundError UnpackPattern(const Bytes& file, std::size_t begin, std::size_t end, Pattern& pattern,
                         std::vector<std::uint32_t>& tempoCommands) {
  std::size_t at = begin;
  int row = 0;
  while (row < kRowsPerPattern && at < end) {
    const std::uint8_t mask = file.Get8(at++);
    if (mask == 0) {
      ++row;
      continue;
    }
    const std::size_t fieldBytes =
        ((mask & 0x20) ? 2 : 0) + ((mask & 0x40) ? 1 : 0) + ((mask & 0x80) ? 2 : 0);
    if (end - at < fieldBytes) return SoundError::kInvalidPatternData;
    PatternEvent& event = pattern.rows[row][mask & 0x1F];
    event = PatternEvent{};
    event.mask = mask;
    if (mask & 0x20) {
      event.note = file.Get8(at++);
      event.instrument = file.Get8(at++);
    }
    if (mask & 0x40) event.volume = file.Get8(at++);
    if (mask & 0x80) {
      if (file.Get8(at) == kCommandT) tempoCommands.push_back(static_cast<std::uint32_t>(at));
      event.command = file.Get8(at++);
      event.parameter = file.Get8(at++);
    }
  }
  return SoundError::kOk;
}

SoundError ReadPattern(const Bytes& file, std::size_t pointer, Pattern& pattern,
                       std::vector<std::uint32_t>& tempoCommands) {
  if (pointer == 0) return SoundError::kOk;  // an unused slot: an empty pattern
  const std::size_t start = pointer * 16;
  if (!file.Holds(start, 2)) return SoundError::kInvalidPatternData;
  // Trackers disagree on whether the packed length counts its own two bytes, so the data may
  // run two bytes past it (never past the file); the length itself must lie inside the file.
  const std::size_t length = file.Get16(start);
  if (length < 2 || !file.Holds(start, length)) return SoundError::kInvalidPatternData;
  const std::size_t end = std::min(start + 2 + length, file.Size());
  return UnpackPattern(file, start + 2, end, pattern, tempoCommands);
}

SoundError ReadPatterns(const Bytes& file, const Layout& layout, Module& module) {
  module.patterns.resize(module.patternCount);
  for (std::size_t i = 0; i < module.patternCount; ++i) {
    const SoundError error = ReadPattern(file, file.Get16(layout.patternPointers + 2 * i),
                                         module.patterns[i], module.tempoCommands);
    if (error != SoundError::kOk) return error;
  }
  return SoundError::kOk;
}

bool IsEnabled(std::uint8_t channelSetting) {
  return (channelSetting & 0x80) == 0;
}

// channelCount and instrumentUsed over every pattern, in the order list or not.
void CountUse(Module& module) {
  module.instrumentUsed.assign(module.instrumentCount, 0);
  int highestChannel = -1;
  for (const Pattern& pattern : module.patterns) {
    for (const auto& row : pattern.rows) {
      for (int channel = 0; channel < kS3mChannels; ++channel) {
        const PatternEvent& event = row[channel];
        if ((event.mask & 0xE0) == 0) continue;
        if (IsEnabled(module.channelSettings[channel])) {
          highestChannel = std::max(highestChannel, channel);
        }
        if (event.instrument >= 1 && event.instrument <= module.instrumentCount) {
          module.instrumentUsed[event.instrument - 1] = 1;
        }
      }
    }
  }
  // A song whose patterns are all silent still plays one channel, so the screen has a row.
  module.channelCount = static_cast<std::uint16_t>(std::max(highestChannel + 1, 1));
}

// Reads into a fresh Module and hands it over only when every part checked out.
// A sample cut short by the end of the file still plays what is there (trackers wrote such
// files, and players take them); one whose data would start beyond the end means the file has
// lost its samples, so the module is refused rather than played with silent instruments.
SoundError CheckSamplesStartInside(const Module& read) {
  for (const InstrumentInfo& instrument : read.instruments) {
    if (instrument.truncated && instrument.length == 0) return SoundError::kInvalidInstrument;
  }
  return SoundError::kOk;
}

SoundError ParseS3m(std::span<const std::uint8_t> bytes, Module& read) {
  const Bytes file(bytes);
  Layout layout;
  SoundError error = ReadHeader(file, read, layout);
  if (error == SoundError::kOk) error = ReadInstruments(file, layout, read);
  if (error == SoundError::kOk) error = ReadPatterns(file, layout, read);
  if (error == SoundError::kOk) error = CheckSamplesStartInside(read);
  if (error == SoundError::kOk) CountUse(read);
  return error;
}

}  // namespace

SoundError ReadS3m(std::span<const std::uint8_t> bytes, Module& module) {
  module = Module{};
  Module read;
  if (const SoundError error = ParseS3m(bytes, read); error != SoundError::kOk) return error;
  read.fileBytes.assign(bytes.begin(), bytes.end());
  module = std::move(read);
  return SoundError::kOk;
}

SoundError LoadS3mFile(const std::filesystem::path& path, Module& module) {
  module = Module{};
  std::error_code status;
  const std::filesystem::file_status kind = std::filesystem::status(path, status);
  if (kind.type() == std::filesystem::file_type::not_found) return SoundError::kFileDoesNotExist;
  if (status || kind.type() != std::filesystem::file_type::regular) {
    return SoundError::kUnableToOpenFile;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return SoundError::kUnableToOpenFile;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return SoundError::kUnableToReadFile;
  if (static_cast<std::uintmax_t>(size) > kMaxFileSize) return SoundError::kInvalidModule;
  // The header first: a file that is no module is refused before it is read whole.
  std::vector<std::uint8_t> bytes(std::min(static_cast<std::size_t>(size), kHeaderSize));
  in.seekg(0, std::ios::beg);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return SoundError::kUnableToReadFile;
  }
  if (!IsS3mHeader(Bytes(bytes))) return SoundError::kInvalidModule;
  in.seekg(0, std::ios::beg);
  bytes.resize(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return SoundError::kUnableToReadFile;
  Module read;
  if (const SoundError error = ParseS3m(bytes, read); error != SoundError::kOk) return error;
  read.fileBytes = std::move(bytes);  // the player gets these bytes: no second copy
  module = std::move(read);
  return SoundError::kOk;
}

}  // namespace orvesta::sound
