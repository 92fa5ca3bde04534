// The copy of a file handed to libxmp: low tempos taken out, everything else byte for byte,
// however the patterns store their lengths.

#include <gtest/gtest.h>

#include <vector>

#include "sound/S3mReader.h"
#include "sound/St3Tempo.h"
#include "sound/tests/PlayerFixture.h"

namespace orvesta::sound::testing {
namespace {

Module Read(const std::vector<std::uint8_t>& bytes) {
  Module module;
  EXPECT_EQ(ReadS3m(bytes, module), SoundError::kOk);
  return module;
}

std::vector<std::uint8_t> SongWithTempos(std::uint8_t startTempo, bool lowTempoOnLastRow = false) {
  S3mWriter writer = BasicSong(2);
  writer.SetInitialTempo(startTempo);
  if (lowTempoOnLastRow) writer.SetEvent(0, 63, 1, Command('T', 0x10));
  writer.SetEvent(0, 0, 0, Note(S3mNote(4, 0), 1, 30, 'T', 0x20));
  writer.SetEvent(0, 1, 1, Command('T', 0x21));
  writer.SetEvent(0, 2, 0, Command('T', 0x05));
  return writer.Build().bytes;
}

// Offsets of the bytes that differ between the two copies.
std::vector<std::size_t> Differences(const std::vector<std::uint8_t>& a,
                                     const std::vector<std::uint8_t>& b) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) at.push_back(i);
  }
  return at;
}

TEST(St3Tempo, TakesOutTemposOf32AndBelowOnly) {
  struct Case {
    std::uint8_t startTempo;
    std::uint8_t expectedStart;
  };
  for (const Case c : {Case{20, 125}, Case{32, 125}, Case{33, 33}, Case{150, 150}}) {
    const std::vector<std::uint8_t> bytes = SongWithTempos(c.startTempo);
    ASSERT_FALSE(bytes.empty());
    const std::vector<std::uint8_t> fixed = WithSt3Tempos(Read(bytes));
    ASSERT_EQ(fixed.size(), bytes.size());
    EXPECT_EQ(fixed[0x32], c.expectedStart);
    // T20 and T05 become empty commands (two bytes each); T21 stays.
    std::vector<std::size_t> changed = Differences(bytes, fixed);
    std::erase(changed, std::size_t{0x32});
    EXPECT_EQ(changed.size(), 4u);
  }
}

TEST(St3Tempo, FindsTheLastCommandWhateverThePatternLengthCounts) {
  // Some trackers store a packed length without its own two bytes; a T command in the last
  // bytes of such a pattern, past what that length counts, is mended all the same.
  std::vector<std::uint8_t> bytes = SongWithTempos(125, true);
  const std::size_t instruments = bytes[0x22] | (bytes[0x23] << 8);
  const std::size_t orders = bytes[0x20] | (bytes[0x21] << 8);
  const std::size_t pointer = 0x60 + orders + instruments * 2;
  const std::size_t pattern = (bytes[pointer] | (bytes[pointer + 1] << 8)) * 16u;
  const std::size_t length = bytes[pattern] | (bytes[pattern + 1] << 8);
  bytes[pattern] = static_cast<std::uint8_t>(length - 2);
  bytes[pattern + 1] = static_cast<std::uint8_t>((length - 2) >> 8);
  const std::vector<std::uint8_t> fixed = WithSt3Tempos(Read(bytes));
  EXPECT_EQ(Differences(bytes, fixed).size(), 6u);  // T20, T05 and the T10 of the last row
}

}  // namespace
}  // namespace orvesta::sound::testing
