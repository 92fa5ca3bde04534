#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sound/mix/Sample.h"

namespace orvesta::sound::mix {
namespace {

// A module holding one instrument whose data is `bytes`, placed after a little padding so the
// offset is not zero.
s3m::Module OneInstrument(const std::vector<std::uint8_t>& bytes, std::uint32_t length,
                          std::uint8_t flags, bool isSigned) {
  s3m::Module module;
  module.signedSamples = isSigned;
  module.fileBytes.assign(16, 0xEE);
  module.fileBytes.insert(module.fileBytes.end(), bytes.begin(), bytes.end());
  s3m::InstrumentInfo info;
  info.type = 1;
  info.dataOffset = 16;
  info.length = length;
  info.flags = flags;
  module.instruments.push_back(info);
  module.instrumentUsed.push_back(1);
  return module;
}

// Meant for unlooped samples: a looped one keeps frames up to its loop's end plus the guard, which
// can be fewer than length.
std::vector<std::int16_t> Played(const Sample& sample) {
  return {sample.frames.begin(), sample.frames.begin() + sample.length};
}

// ModPlug's packed samples: 16 steps, then a nibble a sample naming the step to add.
TEST(DecodeSamples, AdpcmPackedSamplesAddUpTheirSteps) {
  std::vector<std::uint8_t> bytes = {0, 1, 2, 0xFF, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  bytes.push_back(0x21);  // +1, then +2
  bytes.push_back(0x43);  // -1, then +16
  bytes.push_back(0x03);  // -1 (the high nibble is past the length)
  s3m::Module module = OneInstrument(bytes, 5, 0, false);
  module.instruments[0].pack = 4;
  const std::vector<Sample> samples = DecodeSamples(module);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(Played(samples[0]), (std::vector<std::int16_t>{256, 768, 512, 4608, 4352}));
}

TEST(DecodeSamples, EveryStoredFormatBecomesSigned16Bit) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t length;
    std::uint8_t flags;
    bool isSigned;
    std::vector<std::int16_t> frames;
  };
  // Unsigned data has its top bit flipped first: 0xFF becomes 0x7F, and 127 * 256 is 32512. In the
  // stereo rows 0x90 becomes 16 and 0x70 becomes -16, giving 4096 and -4096, while the right half
  // holds other values that would show if it were played.
  const Case cases[] = {
      {"8-bit unsigned", {0x80, 0xFF, 0x00, 0x81}, 4, 0, false, {0, 32512, -32768, 256}},
      {"8-bit signed", {0x00, 0x7F, 0x80, 0x01}, 4, 0, true, {0, 32512, -32768, 256}},
      {"16-bit unsigned", {0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00}, 3, 4, false, {0, 32767, -32768}},
      {"16-bit signed", {0x00, 0x00, 0xFF, 0x7F, 0x00, 0x80}, 3, 4, true, {0, 32767, -32768}},
      // A stereo sample plays its left half, the first `length` values.
      {"8-bit stereo", {0x90, 0x70, 0x10, 0x10}, 2, 2, false, {4096, -4096}},
      {"16-bit stereo", {0x34, 0x92, 0x00, 0x00, 0xFF, 0xFF}, 1, 6, false, {0x1234}},
  };
  for (const Case& c : cases) {
    const std::vector<Sample> samples =
        DecodeSamples(OneInstrument(c.bytes, c.length, c.flags, c.isSigned));
    ASSERT_EQ(samples.size(), 1U) << c.name;
    EXPECT_EQ(samples[0].length, c.length) << c.name;
    EXPECT_EQ(Played(samples[0]), c.frames) << c.name;
  }
}

// The trackers that play stereo samples have both halves decoded, the right one after the left
// as the file stores it, its loop guard as the left one's.
TEST(DecodeSamples, BothHalvesOfAStereoSampleWhenAsked) {
  s3m::Module module = OneInstrument({0x90, 0x70, 0x60, 0x10, 0x20, 0x30}, 3, 2 | 1, false);
  module.instruments[0].loopBegin = 1;
  module.instruments[0].loopEnd = 3;
  const std::vector<Sample> mono = DecodeSamples(module);
  EXPECT_TRUE(mono[0].rightFrames.empty());
  const std::vector<Sample> stereo = DecodeSamples(module, true);
  ASSERT_EQ(stereo.size(), 1U);
  EXPECT_EQ(stereo[0].frames, mono[0].frames);
  EXPECT_EQ(stereo[0].rightFrames,
            (std::vector<std::int16_t>{-28672, -24576, -20480, -24576, -20480, -24576, -20480}));
}

TEST(DecodeSamples, LoopsAreCheckedAndGuardFramesRepeatWhatPlaysNext) {
  struct Case {
    const char* name;
    std::uint8_t flags;
    std::uint32_t loopBegin;
    std::uint32_t loopEnd;
    bool looped;
    std::vector<std::int16_t> guard;  // the frames after the last one that plays
  };
  // Eight frames 1..8 (times 256); a looped sample ends at its loop's end, one without a loop
  // holds its last frame.
  const std::vector<std::int16_t> held(4, 8 * 256);
  const Case cases[] = {
      {"no loop flag", 0, 2, 6, false, held},
      {"loop", 1, 2, 6, true, {3 * 256, 4 * 256, 5 * 256, 6 * 256}},
      {"loop shorter than the guard", 1, 4, 6, true, {5 * 256, 6 * 256, 5 * 256, 6 * 256}},
      {"loop to the end", 1, 0, 8, true, {256, 2 * 256, 3 * 256, 4 * 256}},
      {"loop end past the data", 1, 2, 9, false, held},
      {"empty loop", 1, 5, 5, false, held},
      {"loop begins after it ends", 1, 6, 2, false, held},
  };
  for (const Case& c : cases) {
    s3m::Module module =
        OneInstrument({0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88}, 8, c.flags, false);
    module.instruments[0].loopBegin = c.loopBegin;
    module.instruments[0].loopEnd = c.loopEnd;
    const Sample sample = DecodeSamples(module).at(0);
    EXPECT_EQ(sample.looped, c.looped) << c.name;
    const std::uint32_t last = c.looped ? c.loopEnd : 8;
    ASSERT_EQ(sample.frames.size(), last + kSampleGuardFrames) << c.name;
    EXPECT_EQ(std::vector<std::int16_t>(sample.frames.begin() + last, sample.frames.end()), c.guard)
        << c.name;
    if (c.looped) {
      EXPECT_EQ(sample.loopBegin, c.loopBegin) << c.name;
      EXPECT_EQ(sample.loopEnd, c.loopEnd) << c.name;
    }
  }
}

TEST(DecodeSamples, InstrumentsThatNeverPlayDecodeToNothing) {
  struct Case {
    const char* name;
    std::uint8_t type;
    std::uint8_t used;
    std::uint32_t dataOffset;
  };
  const Case cases[] = {
      {"empty slot", 0, 1, 16},
      {"AdLib instrument", 2, 1, 16},
      {"named by no pattern", 1, 0, 16},
      {"data outside the file", 1, 1, 1000},
  };
  for (const Case& c : cases) {
    s3m::Module module = OneInstrument({1, 2, 3, 4}, 4, 0, false);
    module.instruments[0].type = c.type;
    module.instruments[0].dataOffset = c.dataOffset;
    module.instrumentUsed[0] = c.used;
    const std::vector<Sample> samples = DecodeSamples(module);
    ASSERT_EQ(samples.size(), 1U) << c.name;
    EXPECT_EQ(samples[0].length, 0U) << c.name;
    EXPECT_FALSE(samples[0].looped) << c.name;
  }
}

}  // namespace
}  // namespace orvesta::sound::mix
