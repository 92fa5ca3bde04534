/*
 * Pins the catalogue's fixed data against literal copies and checks that the fields of an entry
 * agree with one another. Entries are reached by song number, by menu row and by walking the
 * table, and parts of each menu line are rebuilt from the entry's row, file name and size. The
 * display texts are also held to the widths of their screen fields, so an edit to the catalogue
 * that breaks the layout fails here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "catalogue/SongCatalogue.h"

namespace orvesta::catalogue {
namespace {

struct SongFacts {
  int number;
  unsigned menuRow;
  std::string_view fileName;
  std::uint32_t expectedSize;
  int checkOrder;
  std::size_t commentLines;
  std::size_t sampleSlots;
};

constexpr SongFacts kSongs[] = {
    {1, 4, "KELVRANE.S3M", 574730, 1, 11, 16}, {2, 7, "ANCIENT.S3M", 339672, 5, 10, 17},
    {3, 10, "DATA.S3M", 256561, 2, 11, 10},    {4, 13, "NO_GOOD.S3M", 463490, 4, 6, 18},
    {5, 16, "BRAIN.S3M", 339278, 3, 6, 22},    {6, 19, "ABOVE.S3M", 387102, 6, 11, 16},
};

TEST(SongCatalogue, EntriesHoldTheirFixedFacts) {
  for (const SongFacts& facts : kSongs) {
    SCOPED_TRACE(facts.fileName);
    const SongEntry& entry = SongByNumber(facts.number);
    EXPECT_EQ(entry.menuRow, facts.menuRow);
    EXPECT_EQ(entry.fileName, facts.fileName);
    EXPECT_EQ(entry.expectedSize, facts.expectedSize);
    EXPECT_EQ(entry.checkOrder, facts.checkOrder);
    EXPECT_EQ(entry.commentLines.size(), facts.commentLines);
    EXPECT_EQ(entry.sampleNames.size(), facts.sampleSlots);
    // Compares addresses: both lookups must return the same element of the table, not an equal
    // copy.
    EXPECT_EQ(&SongByMenuRow(facts.menuRow), &entry);
    EXPECT_EQ(SongNumberOfMenuRow(facts.menuRow), facts.number);
  }
}

TEST(SongCatalogue, CheckWalksTheSongsInTheirCheckOrder) {
  // The inverse of the checkOrder values in kSongs: song 3 has place 2 and stands second, song 2
  // has place 5 and stands fifth.
  const std::array<int, kSongCount> expected{1, 3, 5, 4, 2, 6};
  EXPECT_EQ(CheckOrder(), expected);
  std::vector<std::string_view> names;
  for (int number : CheckOrder()) names.push_back(SongByNumber(number).fileName);
  EXPECT_EQ(names, (std::vector<std::string_view>{"KELVRANE.S3M", "DATA.S3M", "BRAIN.S3M",
                                                  "NO_GOOD.S3M", "ANCIENT.S3M", "ABOVE.S3M"}));
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  // std::tolower accepts only EOF and values an unsigned char can hold, so the lambda takes each
  // character as unsigned char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The menu line is fixed text, but its fields have to agree with the entry it belongs to.
TEST(SongCatalogue, MenuLinesAreSeventyEightCharactersOfFixedFields) {
  for (const SongEntry& entry : SongCatalogue) {
    SCOPED_TRACE(entry.fileName);
    const std::string_view line = entry.menuLine;
    // Ends the test on a wrong length, because the fixed positions read below reach up to the last
    // character, 77.
    ASSERT_EQ(line.size(), static_cast<std::size_t>(kMenuLineLength));
    EXPECT_EQ(line[0], '\xF9');
    EXPECT_EQ(line[10], '\xF9');
    EXPECT_EQ(line.substr(1, 9), "Song No." + std::to_string(SongNumberOfMenuRow(entry.menuRow)));
    // Right-aligns the name in 12 places: DATA.S3M has 8 characters, so 4 blanks come first. A
    // name longer than 12 would make the unsigned count wrap.
    std::string fileField(12 - entry.fileName.size(), ' ');
    fileField += Lower(entry.fileName);
    EXPECT_EQ(line.substr(15, 12), fileField);
    // Rounds to the nearest kilobyte: 339672 / 1024 is about 331.7 and gives 332, where cutting
    // off the fraction would give 331.
    const long kilobytes = std::lround(entry.expectedSize / 1024.0);
    std::string sizeText = std::to_string(kilobytes);
    std::replace(sizeText.begin(), sizeText.end(), '0', 'O');
    // Five characters leave room for exactly three digits before "Kb".
    EXPECT_EQ(line.substr(66, 5), sizeText + "Kb");
    EXPECT_EQ(line.substr(61, 3), "Chn");
    EXPECT_EQ(line.substr(75, 3), "Smp");
    EXPECT_EQ(line.find('0'), std::string_view::npos) << "digits use the letter O for zero";
  }
}

TEST(SongCatalogue, MenuLinesAnnounceTheirSongs) {
  const std::string_view afterTag[kSongCount] = {
      "  - kelvrane.s3m - Birth                - 3:19  14Chn  561Kb  16Smp",
      "  -  ancient.s3m - Ancient              - 3:OO  14Chn  332Kb  17Smp",
      "  -     data.s3m - Data-phobia          - 4:O1  14Chn  251Kb  1OSmp",
      "  -  no_good.s3m - No good forever      - 3:O2  1OChn  453Kb  17Smp",
      "  -    brain.s3m - Brain wave           - 6:1O  12Chn  331Kb  22Smp",
      "  -    above.s3m - Above the clouds...  - 2:49  16Chn  378Kb  16Smp",
  };
  for (int number = 1; number <= kSongCount; ++number) {
    // Skips the eleven characters of the song tag, positions 0 to 10, which the field test above
    // covers.
    EXPECT_EQ(SongByNumber(number).menuLine.substr(11), afterTag[number - 1]);
  }
}

TEST(SongCatalogue, CommentLinesAreExactlyTheFieldWide) {
  for (const SongEntry& entry : SongCatalogue) {
    SCOPED_TRACE(entry.fileName);
    for (std::string_view line : entry.commentLines) {
      EXPECT_EQ(line.size(), static_cast<std::size_t>(kCommentWidth)) << '"' << line << '"';
    }
  }
}

TEST(SongCatalogue, SampleNamesFitTheirField) {
  for (const SongEntry& entry : SongCatalogue) {
    for (std::string_view name : entry.sampleNames) {
      // An upper bound only, unlike the comment lines, since the player screen fills the rest of a
      // shorter name's field with dots.
      EXPECT_LE(name.size(), static_cast<std::size_t>(kSampleNameWidth)) << name;
      EXPECT_EQ(name.find('0'), std::string_view::npos) << name;
    }
  }
}

TEST(SongCatalogue, WeekdaysStartOnSunday) {
  EXPECT_EQ(WeekdayNames[0], "Sunday");
  EXPECT_EQ(WeekdayNames[3], "Wednesday");
  EXPECT_EQ(WeekdayNames[6], "Saturday");
  for (std::string_view name : WeekdayNames) EXPECT_LE(name.size(), 9u);
}

}  // namespace
}  // namespace orvesta::catalogue
