/*
 * Turns a song described through setter calls into a complete Scream Tracker 3 module held in
 * memory. The setters only store values; Build checks the counts and the instruments, then appends
 * the file from front to back to one growing byte image. Positions known only later are first
 * written as zeros and patched when the part they point to is placed. Build changes no member, so
 * it can be called again after further edits. A failure gives an error text and no bytes.
 */
#include "sound/s3m/S3mWriter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orvesta::sound::s3m {
namespace {

constexpr std::uint8_t kDefaultPanningFlag = 252;
// Parapointers count 16-byte paragraphs in 16 bits, so headers and patterns must start
// within the first MiB; sample segments have 24 bits.
constexpr std::size_t kParapointerLimit = 0x10000 * 16;
// 24-bit paragraph numbers times 16 bytes give 2^28 bytes, so a sample must start below 256 MiB.
constexpr std::size_t kSampleSegmentLimit = std::size_t{1} << 28;

// Little-endian appends and patches on the growing file image.
class ByteImage {
 public:
  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }
  void Put8(std::uint8_t value) { bytes_.push_back(value); }
  void Put16(std::uint16_t value) {
    Put8(static_cast<std::uint8_t>(value));
    Put8(static_cast<std::uint8_t>(value >> 8));
  }
  void Put32(std::uint32_t value) {
    Put16(static_cast<std::uint16_t>(value));
    Put16(static_cast<std::uint16_t>(value >> 16));
  }
  // Writes exactly width bytes: shorter text is filled up with zeros and longer text is cut. With
  // an empty text it serves as a way to reserve or blank a field.
  void PutText(std::string_view text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) Put8(i < text.size() ? text[i] : 0);
  }
  // Overwrites bytes already in the image and never grows it, so both bytes at this position must
  // have been written before.
  void Patch16(std::size_t at, std::uint16_t value) {
    bytes_[at] = static_cast<std::uint8_t>(value);
    bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  // Paragraph 0x012345 is stored as 01 45 23, which is neither plain little-endian nor big-endian
  // order.
  void Patch24Segment(std::size_t at, std::uint32_t paragraph) {
    // The sample "memseg": high byte first, then the low 16 bits.
    bytes_[at] = static_cast<std::uint8_t>(paragraph >> 16);
    Patch16(at + 1, static_cast<std::uint16_t>(paragraph));
  }
  void AlignTo16() {
    while (bytes_.size() % 16 != 0) Put8(0);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

bool HasNoteOrInstrument(const PatternEvent& event) {
  return event.note != kEmptyNote || event.instrument != 0;
}

bool IsEmpty(const PatternEvent& event) {
  return !HasNoteOrInstrument(event) && event.volume == kEmptyVolume && event.command == 0;
}

// Packs one pattern: per row the channels' entries, each a mask byte and the fields it
// announces, then a zero byte. The length word counts itself.
std::vector<std::uint8_t> PackPattern(const Pattern& pattern) {
  ByteImage packed;
  // Holds the place of the length word until the packed size is known.
  packed.Put16(0);
  for (const auto& row : pattern.rows) {
    for (int channel = 0; channel < kS3mChannels; ++channel) {
      const PatternEvent& event = row[channel];
      // Skipping is required, not just shorter: an empty event on channel 0 would give mask 0, the
      // byte that ends a row. Any event that passes has at least one of the three high bits set.
      if (IsEmpty(event)) continue;
      std::uint8_t mask = static_cast<std::uint8_t>(channel);
      // The channel takes the low five bits, leaving the top three for the flags. A note with a
      // volume on channel 3 gives 3 + 0x20 + 0x40 = 0x63.
      if (HasNoteOrInstrument(event)) mask |= 0x20;
      if (event.volume != kEmptyVolume) mask |= 0x40;
      if (event.command != 0) mask |= 0x80;
      packed.Put8(mask);
      // One bit covers both fields, so an event with only an instrument still writes the empty
      // note value before it.
      if (mask & 0x20) {
        packed.Put8(event.note);
        packed.Put8(event.instrument);
      }
      if (mask & 0x40) packed.Put8(event.volume);
      if (mask & 0x80) {
        packed.Put8(event.command);
        packed.Put8(event.parameter);
      }
    }
    packed.Put8(0);
  }
  packed.Patch16(0, static_cast<std::uint16_t>(packed.Size()));
  // Bytes returns a reference to a member, so without the move the vector would be copied.
  return std::move(packed.Bytes());
}

// Returns the first problem found, or an empty string when the instrument can be written.
std::string CheckInstrument(const S3mInstrument& instrument, int number) {
  const std::string which = "instrument " + std::to_string(number) + ": ";
  if (instrument.name.size() > 27) return which + "name longer than 27 characters";
  if (instrument.fileName.size() > 12) return which + "file name longer than 12 characters";
  if (instrument.volume > 64) return which + "volume above 64";
  if (instrument.data.size() > 0xFFFFFFFFu / 2) return which + "sample too long";
  if (!instrument.sixteenBit) {
    // PutSampleData keeps only the low byte of an 8-bit sample, so 200 would turn into -56 without
    // this check.
    for (std::int16_t value : instrument.data) {
      if (value < -128 || value > 127) return which + "8-bit sample value out of range";
    }
  }
  // The loop end is exclusive and may equal the sample count, while an empty loop is refused. Loop
  // points are ignored when looping is off.
  if (instrument.loop &&
      (instrument.loopBegin >= instrument.loopEnd || instrument.loopEnd > instrument.data.size())) {
    return which + "loop outside the sample";
  }
  return {};
}

// Both branches must write exactly 80 bytes with the sample segment field at offset 0x0D, because
// Build patches it there.
void PutInstrumentHeader(ByteImage& image, const S3mInstrument& instrument) {
  if (instrument.adlib) {
    image.Put8(instrument.adlibType);
    image.PutText(instrument.fileName, 12);
    image.Put8(0);
    image.Put16(0);
    for (std::uint8_t value : *instrument.adlib) image.Put8(value);
    image.Put8(instrument.volume);
    image.Put8(0);
    image.Put16(0);
    image.Put32(instrument.c2spd);
    image.PutText({}, 12);
    image.PutText(instrument.name, 28);
    image.PutText("SCRI", 4);
    return;
  }
  const bool hasSample = !instrument.data.empty();
  image.Put8(hasSample ? 1 : 0);
  image.PutText(instrument.fileName, 12);
  image.Put8(0);  // memseg, patched once the sample's place is known
  image.Put16(0);
  // Length and loop points count samples, not bytes, for 16-bit data too.
  image.Put32(static_cast<std::uint32_t>(instrument.data.size()));
  image.Put32(instrument.loop ? instrument.loopBegin : 0);
  image.Put32(instrument.loop ? instrument.loopEnd : 0);
  image.Put8(instrument.volume);
  image.Put8(0);  // reserved
  image.Put8(0);  // pack: unpacked
  image.Put8(
      static_cast<std::uint8_t>((instrument.loop ? 1 : 0) | (instrument.sixteenBit ? 4 : 0)));
  image.Put32(instrument.c2spd);
  image.PutText({}, 12);  // the tracker's internal fields
  image.PutText(instrument.name, 28);
  image.PutText(hasSample ? "SCRS" : "", 4);
}

// In unsigned 8-bit form -128 becomes 0, 0 becomes 0x80 and 127 becomes 0xFF.
void PutSampleData(ByteImage& image, const S3mInstrument& instrument, bool signedSamples) {
  // Unsigned samples are the signed ones with the sign bit flipped.
  const std::uint16_t flip8 = signedSamples ? 0 : 0x80;
  const std::uint16_t flip16 = signedSamples ? 0 : 0x8000;
  for (std::int16_t value : instrument.data) {
    const auto raw = static_cast<std::uint16_t>(value);
    if (instrument.sixteenBit) {
      image.Put16(static_cast<std::uint16_t>(raw ^ flip16));
    } else {
      image.Put8(static_cast<std::uint8_t>((raw ^ flip8) & 0xFF));
    }
  }
}

}  // namespace

S3mWriter::S3mWriter() {
  EnableChannels(4);
}

void S3mWriter::SetSongName(std::string_view name) {
  // Cleared first so that a shorter name leaves no tail of an earlier, longer one.
  songName_.fill(0);
  std::copy_n(name.begin(), std::min(name.size(), songName_.size()), songName_.begin());
}

void S3mWriter::SetMasterVolume(std::uint8_t volume, bool stereo) {
  // The mask keeps the volume out of the stereo bit: 48 with stereo gives 0xB0.
  masterVolumeByte_ = static_cast<std::uint8_t>((volume & 0x7F) | (stereo ? 0x80 : 0));
}

// Makes the channel a PCM channel again, so SetAdlibChannel has to come after this call to take
// effect. An index outside the array throws std::out_of_range.
void S3mWriter::SetChannel(int channel, const S3mChannel& setting) {
  channels_.at(channel) = setting;
  adlibChannels_.at(channel) = -1;
}

void S3mWriter::SetAdlibChannel(int channel, int adlibChannel) {
  channels_.at(channel).enabled = true;
  adlibChannels_.at(channel) = adlibChannel % 14;
}

// Resets all channels, including default pannings and AdLib assignments, so call it before setting
// single channels.
void S3mWriter::EnableChannels(int count) {
  adlibChannels_.fill(-1);
  for (int channel = 0; channel < kS3mChannels; ++channel) {
    S3mChannel setting;
    setting.enabled = channel < count;
    // L1 R1 L2 R2 ...: neighbouring channels on opposite sides, 16 channels fill all 16.
    setting.pcmChannel = static_cast<std::uint8_t>((channel / 2) % 8 + (channel % 2 == 1 ? 8 : 0));
    channels_[channel] = setting;
  }
}

int S3mWriter::AddInstrument(S3mInstrument instrument) {
  instruments_.push_back(std::move(instrument));
  return static_cast<int>(instruments_.size());
}

// A reference obtained from PatternAt may dangle after this call, since the vector can reallocate.
int S3mWriter::AddPattern() {
  patterns_.emplace_back();
  return static_cast<int>(patterns_.size()) - 1;
}

void S3mWriter::SetEvent(int pattern, int row, int channel, const PatternEvent& event) {
  patterns_.at(pattern).rows.at(row).at(channel) = event;
}

S3mBuildResult S3mWriter::Build() const {
  S3mBuildResult result;
  if (orders_.size() > 256) return {{}, "more than 256 orders"};
  if (instruments_.size() > 99) return {{}, "more than 99 instruments"};
  if (patterns_.size() > 256) return {{}, "more than 256 patterns"};
  for (std::size_t i = 0; i < instruments_.size(); ++i) {
    std::string problem = CheckInstrument(instruments_[i], static_cast<int>(i) + 1);
    if (!problem.empty()) return {{}, problem};
  }
  // Needed before the header is written, because its flag byte announces a table that comes after
  // the parapointers.
  const bool anyPanning = std::any_of(channels_.begin(), channels_.end(),
                                      [](const S3mChannel& c) { return c.defaultPanning; });

  ByteImage image;
  image.PutText(std::string_view(songName_.data(), songName_.size()), 28);
  image.Put8(0x1A);
  image.Put8(16);  // type: Scream Tracker 3 module
  image.Put16(0);
  image.Put16(static_cast<std::uint16_t>(orders_.size()));
  image.Put16(static_cast<std::uint16_t>(instruments_.size()));
  image.Put16(static_cast<std::uint16_t>(patterns_.size()));
  image.Put16(0);              // flags
  image.Put16(kVersionSt320);  // made with Scream Tracker 3.20
  image.Put16(signedSamples_ ? 1 : 2);
  image.PutText("SCRM", 4);
  image.Put8(globalVolume_);
  image.Put8(initialSpeed_);
  image.Put8(initialTempo_);
  image.Put8(masterVolumeByte_);
  image.Put8(0);  // ultra-click removal
  image.Put8(anyPanning ? kDefaultPanningFlag : 0);
  image.PutText({}, 10);
  for (std::size_t c = 0; c < channels_.size(); ++c) {
    const S3mChannel& channel = channels_[c];
    // Disabled wins over AdLib, and AdLib over PCM: AdLib channel 3 is written as 19.
    image.Put8(!channel.enabled         ? kChannelUnused
               : adlibChannels_[c] >= 0 ? static_cast<std::uint8_t>(16 + adlibChannels_[c])
                                        : (channel.pcmChannel & 0x0F));
  }
  for (std::uint8_t order : orders_) image.Put8(order);

  const std::size_t instrumentPointers = image.Size();
  image.PutText({}, instruments_.size() * 2);
  const std::size_t patternPointers = image.Size();
  image.PutText({}, patterns_.size() * 2);
  if (anyPanning) {
    for (const S3mChannel& channel : channels_) {
      // Bit 0x20 marks the entry as set, so panning 7 becomes 0x27 and a channel without one stays
      // 0.
      image.Put8(channel.defaultPanning ? (0x20 | (*channel.defaultPanning & 0x0F)) : 0);
    }
  }

  // Gets one entry for each instrument, empty slots included, so the sample loop below can use the
  // same index.
  std::vector<std::size_t> headerOffsets;
  for (std::size_t i = 0; i < instruments_.size(); ++i) {
    image.AlignTo16();
    headerOffsets.push_back(image.Size());
    // No limit check is needed here: with at most 99 headers of 80 bytes after the tables, they
    // all end within the first 10 KiB.
    image.Patch16(instrumentPointers + 2 * i, static_cast<std::uint16_t>(image.Size() / 16));
    PutInstrumentHeader(image, instruments_[i]);
  }
  for (std::size_t i = 0; i < patterns_.size(); ++i) {
    image.AlignTo16();
    // Tested after aligning, since only the start of a pattern must be reachable; the last one may
    // run past the limit.
    if (image.Size() >= kParapointerLimit) return {{}, "patterns do not fit below 1 MiB"};
    image.Patch16(patternPointers + 2 * i, static_cast<std::uint16_t>(image.Size() / 16));
    const std::vector<std::uint8_t> packed = PackPattern(patterns_[i]);
    image.Bytes().insert(image.Bytes().end(), packed.begin(), packed.end());
  }
  for (std::size_t i = 0; i < instruments_.size(); ++i) {
    // The segment field of an instrument without data keeps its zeros.
    if (instruments_[i].data.empty()) continue;
    image.AlignTo16();
    if (image.Size() >= kSampleSegmentLimit) return {{}, "samples do not fit in 256 MiB"};
    image.Patch24Segment(headerOffsets[i] + 0x0D, static_cast<std::uint32_t>(image.Size() / 16));
    PutSampleData(image, instruments_[i], signedSamples_);
  }

  if (padToSize_) {
    // A content of exactly the requested size passes, so the resize can only add bytes and never
    // cuts a sample.
    if (image.Size() > *padToSize_) {
      return {{},
              "module needs " + std::to_string(image.Size()) + " bytes, more than the " +
                  std::to_string(*padToSize_) + " requested"};
    }
    image.Bytes().resize(*padToSize_, 0);
  }
  result.bytes = std::move(image.Bytes());
  return result;
}

}  // namespace orvesta::sound::s3m
