// Damaged modules: cut short, with parapointers or lengths pointing out of the file, or with
// random bytes changed. Every case must give a code, never a crash or a read outside the
// bytes (run this under the address sanitizer to see the second).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "sound/s3m/S3mReader.h"
#include "sound/s3m/S3mWriter.h"
#include "testsupport/SharedModules.h"

namespace orvesta::sound::s3m {
namespace {

// Builds a small module with the writer, breaks it in a chosen place and checks which error code
// the reader answers with. SmallModule supplies fresh bytes, SmallLayout tells where its pointer
// tables start, and Get16 and Put16 follow and overwrite the 16-bit fields. A pointer read this
// way counts paragraphs of 16 bytes, so it is multiplied by 16 to get a file offset. The last test
// works on real songs instead, with cuts and random changes, and asks that whatever the reader
// accepts stays within basic limits.
const std::filesystem::path kModules = ORVESTA_SHARED_MODULES;

// Low byte first: the bytes 34 12 give 0x1234. The checked at() throws when a test follows a wrong
// pointer, so a mistake in the test shows as an exception, not as a read outside the vector.
std::uint16_t Get16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

// Two instruments, two patterns; no panning table, so the layout is easy to find.
std::vector<std::uint8_t> SmallModule() {
  S3mWriter writer;
  writer.EnableChannels(4);
  for (int i = 0; i < 2; ++i) {
    S3mInstrument instrument;
    instrument.name = "tone";
    // Samples are 8-bit here, so 100 samples take 100 bytes; the cut test relies on that when it
    // adds a length to an offset.
    instrument.data.assign(100, static_cast<std::int16_t>(i * 10));
    writer.AddInstrument(instrument);
  }
  for (int p = 0; p < 2; ++p) {
    writer.AddPattern();
    for (int row = 0; row < kRowsPerPattern; row += 4) {
      writer.SetEvent(p, row, row % 4, {0, S3mNote(4, row % 12), 1, 40, S3mCommand('D'), 1});
    }
  }
  writer.SetOrders({0, 1});
  return writer.Build().bytes;
}

// Holds for SmallModule alone: 0x60 header bytes and 2 orders put the instrument pointers at 0x62,
// and two 16-bit pointers later the pattern pointers run from 0x66 to 0x6A. Changing the number of
// orders or instruments there moves these places.
struct SmallLayout {
  static constexpr std::size_t kInstrumentPointers = 0x60 + 2;
  static constexpr std::size_t kPatternPointers = kInstrumentPointers + 4;
};

Module Read(const std::vector<std::uint8_t>& bytes, SoundError& error) {
  Module module;
  error = ReadS3m(bytes, module);
  return module;
}

TEST(S3mDamage, CutAtEveryLengthGivesTheCodeOfThePartCut) {
  const std::vector<std::uint8_t> whole = SmallModule();
  const std::size_t firstInstrument = Get16(whole, SmallLayout::kInstrumentPointers) * 16u;
  const std::size_t secondPattern = Get16(whole, SmallLayout::kPatternPointers + 2) * 16u;
  // The packed length counts its own two bytes, so it is added to the pattern's start, not to the
  // start plus 2.
  const std::size_t patternsEnd = secondPattern + Get16(whole, secondPattern);
  const std::size_t secondInstrument = Get16(whole, SmallLayout::kInstrumentPointers + 2) * 16u;
  // The sample's place is a 24-bit paragraph number with its top byte apart at 0x0D and the low
  // word at 0x0E: 0x01 and 0x0002 would mean paragraph 0x10002, byte 0x100020.
  const std::size_t lastSampleStart = ((std::size_t{whole[secondInstrument + 0x0D]} << 16) |
                                       Get16(whole, secondInstrument + 0x0E)) *
                                      16u;
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + size);
    SoundError error;
    const Module module = Read(cut, error);
    SoundError expected = SoundError::kOk;
    // The bounds follow the layout: tables up to 0x6A, two 80-byte instrument headers, patterns,
    // samples. A cut inside the patterns loses the samples as well, yet the pattern code is
    // expected, so checking sample places before patterns would break this test.
    if (size < SmallLayout::kPatternPointers + 4) {
      expected = SoundError::kInvalidModule;
    } else if (size < firstInstrument + 2 * 80) {
      expected = SoundError::kInvalidInstrument;
    } else if (size < patternsEnd) {
      expected = SoundError::kInvalidPatternData;
    } else if (size <= lastSampleStart) {
      // When size equals lastSampleStart not one byte of the sample is left, which is still an
      // error; with one byte more the file loads.
      expected = SoundError::kInvalidInstrument;  // a sample would start beyond the end
    }
    ASSERT_EQ(error, expected) << "cut at " << size;
    if (error == SoundError::kOk) {
      // Cut inside the last sample: it is shortened to what is there.
      EXPECT_TRUE(module.instruments[1].truncated) << "cut at " << size;
      for (const InstrumentInfo& instrument : module.instruments) {
        if (instrument.length > 0) {
          EXPECT_LE(instrument.dataOffset + instrument.length, size);
        }
      }
    } else {
      // A refused file must leave an empty module, with nothing of the parts that were read before
      // the error.
      EXPECT_EQ(module.patternCount, 0);
      EXPECT_TRUE(module.fileBytes.empty());
    }
  }
}

TEST(S3mDamage, PointersAndLengthsOutsideTheFile) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*damage)(std::vector<std::uint8_t>&);
    SoundError expected;
  };
  const Case cases[] = {
      {"signature", [](auto& b) { b[0x2C] = 'X'; }, SoundError::kInvalidModule},
      {"file type", [](auto& b) { b[0x1D] = 17; }, SoundError::kInvalidModule},
      {"order count past the file",
       [](auto& b) {
         // 256 orders are within the limit, so the file size has to cause the refusal: the list
         // would end at 0x160 (352) but 296 bytes are left.
         Put16(b, 0x20, 256);
         b.resize(0x60 + 200);
       },
       SoundError::kInvalidModule},
      {"more than 256 orders", [](auto& b) { Put16(b, 0x20, 257); }, SoundError::kInvalidModule},
      {"more than 99 instruments", [](auto& b) { Put16(b, 0x22, 100); },
       SoundError::kInvalidModule},
      {"more than 256 patterns", [](auto& b) { Put16(b, 0x24, 257); }, SoundError::kInvalidModule},
      {"only end markers", [](auto& b) { b[0x60] = b[0x61] = 255; }, SoundError::kInvalidModule},
      {"panning table announced but cut off",
       [](auto& b) {
         // 252 announces a table of 32 bytes after the pattern pointers, and the resize leaves 31,
         // one too few.
         b[0x35] = 252;
         b.resize(SmallLayout::kPatternPointers + 4 + 31);
       },
       SoundError::kInvalidModule},
      {"instrument pointer past the end",
       [](auto& b) { Put16(b, SmallLayout::kInstrumentPointers + 2, 0xFFFF); },
       SoundError::kInvalidInstrument},
      {"instrument header across the end",
       [](auto& b) {
         // Points at the last whole paragraph but one, where 16 to 31 bytes remain: the start is
         // inside the file, the 80-byte header is not.
         Put16(b, SmallLayout::kInstrumentPointers, static_cast<std::uint16_t>(b.size() / 16 - 1));
       },
       SoundError::kInvalidInstrument},
      {"unknown instrument type",
       [](auto& b) { b[Get16(b, SmallLayout::kInstrumentPointers) * 16u] = 9; },
       SoundError::kInvalidInstrument},
      {"sample without its marker",
       [](auto& b) { b[Get16(b, SmallLayout::kInstrumentPointers) * 16u + 0x4C] = 'X'; },
       SoundError::kInvalidInstrument},
      {"pattern pointer past the end",
       [](auto& b) { Put16(b, SmallLayout::kPatternPointers, 0xFFFF); },
       SoundError::kInvalidPatternData},
      {"pattern length past the end",
       [](auto& b) { Put16(b, Get16(b, SmallLayout::kPatternPointers) * 16u, 0xFFFF); },
       SoundError::kInvalidPatternData},
      {"pattern length below its own two bytes",
       [](auto& b) { Put16(b, Get16(b, SmallLayout::kPatternPointers) * 16u, 1); },
       SoundError::kInvalidPatternData},
      {"pattern length ending inside an entry",
       [](auto& b) { Put16(b, Get16(b, SmallLayout::kPatternPointers) * 16u, 2 + 3); },
       SoundError::kInvalidPatternData},
  };
  for (const Case& c : cases) {
    // Each case starts from undamaged bytes, so one case's damage cannot cause the next one's
    // error.
    std::vector<std::uint8_t> bytes = SmallModule();
    c.damage(bytes);
    SoundError error;
    Read(bytes, error);
    EXPECT_EQ(error, c.expected) << c.what;
  }
}

TEST(S3mDamage, APatternLengthTooShortIsNamedForWhatItIs) {
  struct Case {
    std::uint16_t length;
    const char* reason;
  };
  const Case cases[] = {
      {0, "the packed length of pattern 0 (0 bytes) is shorter than the length itself"},
      {1, "the packed length of pattern 0 (1 byte) is shorter than the length itself"},
      {0xFFFF, "the packed length of pattern 0 (65535 bytes) runs past the end of the file"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = SmallModule();
    Put16(bytes, Get16(bytes, SmallLayout::kPatternPointers) * 16u, c.length);
    Module module;
    std::string reason;
    EXPECT_EQ(ReadS3m(bytes, module, reason), SoundError::kInvalidPatternData) << c.length;
    // Looks for the text inside the reason, so the reader may put more words around it.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

TEST(S3mDamage, SampleStartingPastTheEndIsRefused) {
  std::vector<std::uint8_t> bytes = SmallModule();
  const std::size_t header = Get16(bytes, SmallLayout::kInstrumentPointers) * 16u;
  // This is the top byte of the 24-bit paragraph number, so the sample moves to byte 267386880 or
  // later. Unlike a sample that starts inside the file and is shortened, this one has nothing to
  // keep.
  bytes[header + 0x0D] = 0xFF;  // memseg far beyond the file
  SoundError error;
  Read(bytes, error);
  EXPECT_EQ(error, SoundError::kInvalidInstrument);
}

TEST(S3mDamage, RealSongsCutShortOrWithChangedBytesNeverCrash) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  // A fixed seed makes each run change the same bytes, so a failure can be repeated.
  std::mt19937 random(1994);
  for (const char* name : {"inside_out.s3m", "mm2flash.s3m", "stereo.s3m", "basket.s3m"}) {
    std::ifstream in(kModules / name, std::ios::binary);
    const std::vector<std::uint8_t> whole{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    // An empty vector, as from a file that did not open, would also make the modulus below a
    // division by zero.
    ASSERT_FALSE(whole.empty()) << name;
    // Dense cuts through the header and pattern area, sparse ones through the samples.
    for (std::size_t size = 0; size < whole.size(); size += size < 8192 ? 7 : 997) {
      Module module;
      const SoundError error = ReadS3m(std::span<const std::uint8_t>(whole.data(), size), module);
      if (error == SoundError::kOk) {
        EXPECT_GE(module.songLength, 1) << name << " cut " << size;
      }
    }
    for (int trial = 0; trial < 400; ++trial) {
      std::vector<std::uint8_t> bytes = whole;
      // Changes in the first 4 KiB, where the counts, pointers and patterns are.
      for (int flips = 0; flips < 8; ++flips) {
        // The smaller of file size and 4096 keeps the index inside a short file. The same place
        // may be drawn twice, so a trial changes at most eight bytes.
        bytes[random() % std::min<std::size_t>(bytes.size(), 4096)] =
            static_cast<std::uint8_t>(random());
      }
      Module module;
      const SoundError error = ReadS3m(bytes, module);
      if (error == SoundError::kOk) {
        EXPECT_GE(module.channelCount, 1);
        EXPECT_LE(module.channelCount, 32);
        EXPECT_EQ(module.instrumentUsed.size(), module.instrumentCount);
      }
    }
  }
}

}  // namespace
}  // namespace orvesta::sound::s3m
