#pragma once
// The six songs of the disk, fixed when it is built: the file each song is loaded from and the
// exact size it must have, the order of the start-up check, the menu line, the composer's
// comment and the display names of the samples. Nothing here is read from disk.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace orvesta::catalogue {

inline constexpr int kSongCount = 6;
inline constexpr int kMenuLineLength = 78;  // columns 2-79 of a menu row
inline constexpr int kCommentWidth = 38;    // the comment field of the player screen
inline constexpr int kMinCommentLines = 6;  // the comment field shows six lines at a time
inline constexpr int kMaxCommentLines = 11;
inline constexpr int kSampleNameWidth = 14;  // the sample-name field of a channel row
inline constexpr int kMaxSampleSlots = 22;

struct SongEntry {
  unsigned menuRow;  // 3 * song number + 1
  std::string_view fileName;
  std::uint32_t expectedSize;
  int checkOrder;  // 1-6: place in the start-up file check
  std::string_view menuLine;
  std::span<const std::string_view> commentLines;
  // Display names by instrument number: element k - 1 names instrument k; may be empty.
  std::span<const std::string_view> sampleNames;
};

// Indexed by song number - 1 (menu order).
extern const std::array<SongEntry, kSongCount> SongCatalogue;

// By day of the week as the system date reports it, 0 = Sunday.
inline constexpr std::array<std::string_view, 7> WeekdayNames{
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Song number 1-6; the menu rows are 4, 7, ..., 19.
int SongNumberOfMenuRow(unsigned menuRow);
const SongEntry& SongByNumber(int songNumber);
const SongEntry& SongByMenuRow(unsigned menuRow);

// Song numbers in the order the start-up check walks them.
std::array<int, kSongCount> CheckOrder();

}  // namespace orvesta::catalogue
