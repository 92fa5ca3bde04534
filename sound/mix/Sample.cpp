#include "sound/mix/Sample.h"

#include <algorithm>
#include <cstddef>

namespace orvesta::sound::mix {

namespace {

constexpr std::uint8_t kLoopFlag = 1;
constexpr std::uint8_t kStereoFlag = 2;
constexpr std::uint8_t k16BitFlag = 4;

// One stored sample value as signed 16-bit. Unsigned data has its zero at the middle of the
// range; 8-bit values take the high byte so both widths play at the same level.
std::int16_t ReadFrame(const std::uint8_t* data, std::size_t index, bool sixteenBit,
                       bool isSigned) {
  if (sixteenBit) {
    const auto raw = static_cast<std::uint16_t>(data[2 * index] | (data[2 * index + 1] << 8));
    return static_cast<std::int16_t>(isSigned ? raw : raw ^ 0x8000);
  }
  const std::uint8_t raw = isSigned ? data[index] : static_cast<std::uint8_t>(data[index] ^ 0x80);
  return static_cast<std::int16_t>(static_cast<std::int8_t>(raw) * 256);
}

// ModPlug's 4-bit ADPCM: a table of 16 signed steps, then two samples a byte (low nibble
// first), each the one before plus the step its nibble names.
void DecodeAdpcm(const std::uint8_t* data, std::uint32_t count, std::vector<std::int16_t>& out) {
  const std::uint8_t* steps = data;
  const std::uint8_t* packed = data + 16;
  std::int8_t value = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const int nibble = (packed[i / 2] >> ((i % 2) * 4)) & 0x0F;
    value = static_cast<std::int8_t>(value + static_cast<std::int8_t>(steps[nibble]));
    out[i] = static_cast<std::int16_t>(value * 256);
  }
}

Sample DecodeOne(const s3m::Module& module, const s3m::InstrumentInfo& info, bool stereo) {
  Sample sample;
  const bool sixteenBit = (info.flags & k16BitFlag) != 0;
  const bool adpcm = info.pack == 4;
  const bool twoHalves = stereo && !adpcm && (info.flags & kStereoFlag) != 0;
  const std::size_t halfBytes = std::size_t{info.length} * (sixteenBit ? 2 : 1);
  const std::size_t bytes =
      adpcm ? 16 + (std::size_t{info.length} + 1) / 2 : halfBytes * (twoHalves ? 2 : 1);
  if (info.length == 0 || info.dataOffset > module.fileBytes.size() ||
      module.fileBytes.size() - info.dataOffset < bytes) {
    return sample;
  }
  sample.length = info.length;
  sample.looped =
      (info.flags & kLoopFlag) != 0 && info.loopEnd <= info.length && info.loopBegin < info.loopEnd;
  if (sample.looped) {
    sample.loopBegin = info.loopBegin;
    sample.loopEnd = info.loopEnd;
  }
  // A looped sample never plays past its loop's end (the position always goes back into the
  // loop first), so what follows the loop is left out and the guard there repeats the loop's
  // start: interpolating across the loop point then reads what plays next.
  const std::uint32_t kept = sample.looped ? sample.loopEnd : sample.length;
  sample.frames.assign(std::size_t{kept} + kSampleGuardFrames, 0);
  // A stereo sample (flag 2) stores its left half first; Scream Tracker 3 plays only that.
  const std::uint8_t* data = module.fileBytes.data() + info.dataOffset;
  if (adpcm) {
    DecodeAdpcm(data, kept, sample.frames);
  } else {
    for (std::uint32_t i = 0; i < kept; ++i) {
      sample.frames[i] = ReadFrame(data, i, sixteenBit, module.signedSamples);
    }
  }
  if (twoHalves) {
    sample.rightFrames.assign(sample.frames.size(), 0);
    for (std::uint32_t i = 0; i < kept; ++i) {
      sample.rightFrames[i] = ReadFrame(data + halfBytes, i, sixteenBit, module.signedSamples);
    }
  }
  if (sample.looped) {
    const std::uint32_t loopLength = sample.loopEnd - sample.loopBegin;
    for (std::uint32_t i = 0; i < kSampleGuardFrames; ++i) {
      sample.frames[kept + i] = sample.frames[sample.loopBegin + i % loopLength];
      if (twoHalves) {
        sample.rightFrames[kept + i] = sample.rightFrames[sample.loopBegin + i % loopLength];
      }
    }
  } else if (kept > 0) {
    // After the last frame of a sample without a loop the sound holds that frame, and the
    // mixer lets it die away from there: interpolating down to silence within the last
    // interval would drop it by a step at a low pitch, a click the reference player does not
    // make.
    std::fill(sample.frames.begin() + kept, sample.frames.end(), sample.frames[kept - 1]);
  }
  return sample;
}

}  // namespace

std::vector<Sample> DecodeSamples(const s3m::Module& module, bool stereo) {
  std::vector<Sample> samples(module.instruments.size());
  for (std::size_t i = 0; i < module.instruments.size(); ++i) {
    const s3m::InstrumentInfo& info = module.instruments[i];
    const bool used = i < module.instrumentUsed.size() && module.instrumentUsed[i] != 0;
    if (used && info.type == 1) {
      samples[i] = DecodeOne(module, info, stereo);
    }
  }
  return samples;
}

}  // namespace orvesta::sound::mix
