// The copy of a file handed to libxmp: low tempos taken out, everything else byte for byte,
// and no read outside the bytes however the file is cut.

#include <gtest/gtest.h>

#include <vector>

#include "sound/St3Tempo.h"
#include "sound/tests/PlayerFixture.h"

namespace orvesta::sound::testing {
namespace {

std::vector<std::uint8_t> SongWithTempos(std::uint8_t startTempo) {
  S3mWriter writer = BasicSong(2);
  writer.SetInitialTempo(startTempo);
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
    const std::vector<std::uint8_t> fixed = WithSt3Tempos(bytes);
    ASSERT_EQ(fixed.size(), bytes.size());
    EXPECT_EQ(fixed[0x32], c.expectedStart);
    // T20 and T05 become empty commands (two bytes each); T21 stays.
    std::vector<std::size_t> changed = Differences(bytes, fixed);
    std::erase(changed, std::size_t{0x32});
    EXPECT_EQ(changed.size(), 4u);
  }
}

TEST(St3Tempo, CutOrDamagedFilesAreWalkedSafely) {
  const std::vector<std::uint8_t> bytes = SongWithTempos(20);
  for (std::size_t size = 0; size <= bytes.size(); size += 7) {
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + size);
    EXPECT_EQ(WithSt3Tempos(cut).size(), size);
  }
  std::vector<std::uint8_t> wild = bytes;
  for (std::size_t i = 0x60; i < wild.size(); i += 3) {
    wild[i] = static_cast<std::uint8_t>(i * 37);
  }
  EXPECT_EQ(WithSt3Tempos(wild).size(), wild.size());
  const std::vector<std::uint8_t> text(300, 'x');
  EXPECT_EQ(WithSt3Tempos(text), text);
}

}  // namespace
}  // namespace orvesta::sound::testing
