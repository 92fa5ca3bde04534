/*
 * Checks the run-time texts in the order the program uses them: empty before start-up, then the
 * sample-name lookups, then comments loaded one after another into the same buffer. The expected
 * slot and line counts are written out as literals, while the comment texts are compared with the
 * catalogue entries they were copied from.
 */
#include <gtest/gtest.h>

#include "catalogue/SongTexts.h"

namespace orvesta::catalogue {
namespace {

// GoogleTest builds a new fixture for each test, so a comment loaded in one test cannot show up in
// another.
class SongTextsTest : public ::testing::Test {
 protected:
  void SetUp() override { texts.InitSampleNames(); }
  SongTexts texts;
};

// Uses a plain TEST, because the fixture's SetUp would already have filled the tables.
TEST(SongTextsBeforeInit, KnowNoSampleNames) {
  SongTexts texts;
  EXPECT_EQ(texts.SampleName(1, 1), "");
  EXPECT_EQ(texts.Comment().lineCount, 0);
}

TEST_F(SongTextsTest, SampleNameLookups) {
  struct Case {
    int song;
    int instrument;
    std::string_view name;
  };
  const Case cases[] = {
      {1, 1, "Kelvrane-Left"},
      {1, 2, "Kelvrane-Right"},  // names as long as the field
      {1, 16, "Guru.Bassline"},
      {1, 17, ""},  // beyond the song's 16 slots
      {1, 0, ""},   // a channel that has not played an instrument yet
      {1, -1, ""},
      {2, 4, "Flute O1"},
      {3, 10, "TranceBassDrum"},
      {3, 11, ""},
      {4, 2, "ProSynth2-Loop"},
      {4, 4, "Pro.BasslineO2"},
      {4, 9, "Synth1"},
      {4, 10, ""},  // an unnamed slot inside the table
      {4, 11, "Pro.Bassline"},
      {4, 16, "Voice"},
      {4, 18, "Voice"},  // one slot more than the menu's 17 samples
      {4, 19, ""},
      {5, 22, "PianoAccO3"},
      {5, 23, ""},
      {6, 2, "Tribal Tom"},
      {6, 16, "String"},
      {0, 1, ""},  // no such song
      {7, 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts.SampleName(c.song, c.instrument), c.name)
        << "song " << c.song << " instrument " << c.instrument;
  }
}

TEST_F(SongTextsTest, TablesHaveTheSongsSlotCounts) {
  const int slots[] = {16, 17, 10, 18, 22, 16};
  for (int song = 1; song <= kSongCount; ++song) {
    EXPECT_EQ(texts.SampleNames(song).slotCount, slots[song - 1]) << "song " << song;
  }
}

// One object goes through all six songs, so the count has to be replaced each time: it falls from
// 11 to 10, rises to 11 and falls to 6.
TEST_F(SongTextsTest, LoadingACommentSetsItsLineCount) {
  const int counts[] = {11, 10, 11, 6, 6, 11};
  for (int song = 1; song <= kSongCount; ++song) {
    const SongEntry& entry = SongByNumber(song);
    texts.LoadSongTexts(entry.menuRow);
    const SongComment& comment = texts.Comment();
    EXPECT_EQ(comment.lineCount, counts[song - 1]) << "song " << song;
    for (int n = 1; n <= comment.lineCount; ++n) {
      EXPECT_EQ(comment.Line(n), entry.commentLines[static_cast<std::size_t>(n - 1)]);
      EXPECT_EQ(comment.Line(n).size(), static_cast<std::size_t>(kCommentWidth));
    }
  }
}

TEST_F(SongTextsTest, AShorterCommentLeavesTheEarlierLinesAboveItsCount) {
  texts.LoadSongTexts(SongByNumber(6).menuRow);
  texts.LoadSongTexts(SongByNumber(4).menuRow);
  const SongComment& comment = texts.Comment();
  EXPECT_EQ(comment.lineCount, 6);
  EXPECT_EQ(comment.Line(6), SongByNumber(4).commentLines[5]);
  EXPECT_EQ(comment.Line(7), SongByNumber(6).commentLines[6]);
  EXPECT_EQ(comment.Line(11), SongByNumber(6).commentLines[10]);
  EXPECT_EQ(comment.Line(0), "");
  EXPECT_EQ(comment.Line(12), "");
}

}  // namespace
}  // namespace orvesta::catalogue
