#include "sound/s3m/S3mReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "sound/s3m/OtherFormats.h"

namespace orvesta::sound::s3m {
namespace {

constexpr std::size_t kHeaderSize = 0x60;
constexpr std::size_t kInstrumentSize = 0x50;
constexpr std::size_t kPanningTableSize = 32;
constexpr std::uint8_t kDefaultPanningFlag = 252;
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
  std::span<const std::uint8_t> Head(std::size_t count) const {
    return bytes_.first(std::min(count, bytes_.size()));
  }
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

// What is wrong with a file, in words for the listener; the code says the same to the program.
SoundError Damaged(std::string& reason, SoundError error, const std::string& what) {
  reason = "damaged S3M module: " + what;
  return error;
}

SoundError NotAnS3m(const Bytes& file, std::string& reason) {
  reason = NotS3mReason(file.Head(kFormatSignatureBytes));
  return SoundError::kInvalidModule;
}

// Samples are numbered from 1, as trackers show them and as pattern data names them.
std::string Sample(std::size_t index) {
  return "sample " + std::to_string(index + 1);
}

struct Layout {
  std::size_t instrumentPointers = 0;
  std::size_t patternPointers = 0;
};

// The fixed part of the header says whether this is an S3M file at all.
bool IsS3mHeader(const Bytes& file) {
  return file.Holds(0, kHeaderSize) && file.Matches(0x2C, "SCRM") && file.Get8(0x1D) == 16;
}

SoundError ReadHeader(const Bytes& file, Module& module, Layout& layout, std::string& reason) {
  if (!IsS3mHeader(file)) return NotAnS3m(file, reason);
  const std::size_t orderCount = file.Get16(0x20);
  const std::size_t instrumentCount = file.Get16(0x22);
  const std::size_t patternCount = file.Get16(0x24);
  for (const auto& [count, most, what] : {std::tuple{orderCount, kMaxOrders, "order positions"},
                                          std::tuple{instrumentCount, kMaxInstruments, "samples"},
                                          std::tuple{patternCount, kMaxPatterns, "patterns"}}) {
    if (count > most) {
      return Damaged(reason, SoundError::kInvalidModule,
                     "the header counts " + std::to_string(count) + " " + what + ", more than " +
                         std::to_string(most));
    }
  }
  layout.instrumentPointers = kHeaderSize + orderCount;
  layout.patternPointers = layout.instrumentPointers + 2 * instrumentCount;
  const std::size_t pointersEnd = layout.patternPointers + 2 * patternCount;
  if (!file.Holds(kHeaderSize, pointersEnd - kHeaderSize)) {
    return Damaged(reason, SoundError::kInvalidModule,
                   "the order list and parapointers run past the end of the file");
  }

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
  while (songLength > 0 && module.orders[songLength - 1] == kOrderEnd) --songLength;
  if (songLength == 0) {
    return Damaged(reason, SoundError::kInvalidModule, "the order list has no pattern to play");
  }
  module.songLength = static_cast<std::uint16_t>(songLength);

  if (file.Get8(0x35) == kDefaultPanningFlag) {
    if (!file.Holds(pointersEnd, kPanningTableSize)) {
      return Damaged(reason, SoundError::kInvalidModule,
                     "the panning table runs past the end of the file");
    }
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

SoundError ReadInstrument(const Bytes& file, std::size_t pointer, std::size_t index,
                          InstrumentInfo& info, std::string& reason) {
  // A zero parapointer is how some trackers store an unused slot.
  if (pointer == 0) return SoundError::kOk;
  const std::size_t header = pointer * 16;
  if (!file.Holds(header, kInstrumentSize)) {
    return Damaged(reason, SoundError::kInvalidInstrument,
                   "the " + Sample(index) + " header runs past the end of the file");
  }
  info.type = file.Get8(header);
  if (info.type > 7) {
    return Damaged(reason, SoundError::kInvalidInstrument,
                   Sample(index) + " is of no known type (" + std::to_string(info.type) + ")");
  }
  file.Copy(header + 0x01, info.fileName);
  file.Copy(header + 0x30, info.name);
  info.volume = file.Get8(header + 0x1C);
  if (info.type >= 2) {
    // An AdLib instrument: its registers where a sample's place and length would be, and the
    // C2 speed that tunes its notes as it tunes a sample's.
    for (std::size_t i = 0; i < info.adlib.size(); ++i)
      info.adlib[i] = file.Get8(header + 0x10 + i);
    info.c2spd = file.Get32(header + 0x20);
    return SoundError::kOk;
  }
  if (info.type != 1) return SoundError::kOk;  // empty: no sample data

  if (!file.Matches(header + 0x4C, "SCRS")) {
    return Damaged(reason, SoundError::kInvalidInstrument,
                   "the " + Sample(index) + " header lacks its SCRS mark");
  }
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

SoundError ReadInstruments(const Bytes& file, const Layout& layout, Module& module,
                           std::string& reason) {
  module.instruments.resize(module.instrumentCount);
  for (std::size_t i = 0; i < module.instrumentCount; ++i) {
    const SoundError error = ReadInstrument(file, file.Get16(layout.instrumentPointers + 2 * i), i,
                                            module.instruments[i], reason);
    if (error != SoundError::kOk) return error;
  }
  return SoundError::kOk;
}

// Unpacks rows until 64 are done or the packed data ends at a row's end; an entry cut off by
// the end of the data is an error.
SoundError UnpackPattern(const Bytes& file, std::size_t begin, std::size_t end, Pattern& pattern) {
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
      event.command = file.Get8(at++);
      event.parameter = file.Get8(at++);
    }
  }
  return SoundError::kOk;
}

SoundError ReadPattern(const Bytes& file, std::size_t pointer, std::size_t index, Pattern& pattern,
                       std::string& reason) {
  if (pointer == 0) return SoundError::kOk;  // an unused slot: an empty pattern
  const std::size_t start = pointer * 16;
  if (!file.Holds(start, 2)) {
    return Damaged(reason, SoundError::kInvalidPatternData,
                   "pattern " + std::to_string(index) + " starts past the end of the file");
  }
  // Trackers disagree on whether the packed length counts its own two bytes, so the data may
  // run two bytes past it (never past the file); the length itself must lie inside the file.
  const std::size_t length = file.Get16(start);
  if (length < 2) {
    return Damaged(reason, SoundError::kInvalidPatternData,
                   "the packed length of pattern " + std::to_string(index) + " (" +
                       std::to_string(length) + (length == 1 ? " byte" : " bytes") +
                       ") is shorter than the length itself");
  }
  if (!file.Holds(start, length)) {
    return Damaged(reason, SoundError::kInvalidPatternData,
                   "the packed length of pattern " + std::to_string(index) + " (" +
                       std::to_string(length) + " bytes) runs past the end of the file");
  }
  const std::size_t end = std::min(start + 2 + length, file.Size());
  if (UnpackPattern(file, start + 2, end, pattern) != SoundError::kOk) {
    return Damaged(reason, SoundError::kInvalidPatternData,
                   "the packed data of pattern " + std::to_string(index) + " is cut off");
  }
  return SoundError::kOk;
}

SoundError ReadPatterns(const Bytes& file, const Layout& layout, Module& module,
                        std::string& reason) {
  module.patterns.resize(module.patternCount);
  for (std::size_t i = 0; i < module.patternCount; ++i) {
    const SoundError error = ReadPattern(file, file.Get16(layout.patternPointers + 2 * i), i,
                                         module.patterns[i], reason);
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
SoundError CheckSamplesStartInside(const Module& read, std::string& reason) {
  for (std::size_t i = 0; i < read.instruments.size(); ++i) {
    const InstrumentInfo& instrument = read.instruments[i];
    if (instrument.truncated && instrument.length == 0) {
      return Damaged(reason, SoundError::kInvalidInstrument,
                     "the " + Sample(i) + " data runs past the end of the file");
    }
  }
  return SoundError::kOk;
}

SoundError ParseS3m(std::span<const std::uint8_t> bytes, Module& read, std::string& reason) {
  const Bytes file(bytes);
  Layout layout;
  SoundError error = ReadHeader(file, read, layout, reason);
  if (error == SoundError::kOk) error = ReadInstruments(file, layout, read, reason);
  if (error == SoundError::kOk) error = ReadPatterns(file, layout, read, reason);
  if (error == SoundError::kOk) error = CheckSamplesStartInside(read, reason);
  if (error == SoundError::kOk) CountUse(read);
  return error;
}

}  // namespace

SoundError ReadS3m(std::span<const std::uint8_t> bytes, Module& module) {
  std::string reason;
  return ReadS3m(bytes, module, reason);
}

SoundError ReadS3m(std::span<const std::uint8_t> bytes, Module& module, std::string& reason) {
  module = Module{};
  reason.clear();
  Module read;
  if (const SoundError error = ParseS3m(bytes, read, reason); error != SoundError::kOk) {
    return error;
  }
  read.fileBytes.assign(bytes.begin(), bytes.end());
  module = std::move(read);
  return SoundError::kOk;
}

namespace {

// Reads exactly bytes.size() bytes from where the descriptor stands; false on an error or an
// early end (a file that shrank since its size was taken).
bool ReadAll(int fd, std::span<std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t got = read(fd, bytes.data(), bytes.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(got));
  }
  return true;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

SoundError CannotRead(std::string& reason) {
  reason = "cannot be read";
  return SoundError::kUnableToReadFile;
}

SoundError ReadS3mFile(int fd, Module& module, std::string& reason) {
  // The type is checked on what was opened, not on the name: a FIFO or device swapped in for
  // the file after any earlier look at the name is refused here. The open did not block on it
  // (O_NONBLOCK), and a regular file reads the same with the flag set.
  struct stat facts {};
  if (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    reason = "not a regular file";
    return SoundError::kUnableToOpenFile;
  }
  if (facts.st_size < 0) return CannotRead(reason);
  const auto size = static_cast<std::uintmax_t>(facts.st_size);
  if (size > kMaxFileSize) {
    return Damaged(reason, SoundError::kInvalidModule, "larger than an S3M module can be");
  }
  // The header first: a file that is no module is refused before it is read whole. Enough is
  // read to name another tracker's format by its signature.
  std::vector<std::uint8_t> bytes(
      std::min(static_cast<std::size_t>(size), std::max(kHeaderSize, kFormatSignatureBytes)));
  if (!ReadAll(fd, bytes)) return CannotRead(reason);
  if (!IsS3mHeader(Bytes(bytes))) return NotAnS3m(Bytes(bytes), reason);
  const std::size_t headerRead = bytes.size();
  bytes.resize(static_cast<std::size_t>(size));
  if (!ReadAll(fd, std::span(bytes).subspan(headerRead))) return CannotRead(reason);
  Module read;
  if (const SoundError error = ParseS3m(bytes, read, reason); error != SoundError::kOk) {
    return error;
  }
  read.fileBytes = std::move(bytes);  // the player gets these bytes: no second copy
  module = std::move(read);
  return SoundError::kOk;
}

}  // namespace

SoundError LoadS3mFile(const std::filesystem::path& path, Module& module) {
  std::string reason;
  return LoadS3mFile(path, module, reason);
}

SoundError LoadS3mFile(const std::filesystem::path& path, Module& module, std::string& reason) {
  module = Module{};
  reason.clear();
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0) {
    if (errno == ENOENT) {
      reason = "no such file";
      return SoundError::kFileDoesNotExist;
    }
    reason = std::strerror(errno);
    return SoundError::kUnableToOpenFile;
  }
  return ReadS3mFile(file.Get(), module, reason);
}

}  // namespace orvesta::sound::s3m
