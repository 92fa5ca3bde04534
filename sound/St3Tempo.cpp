#include "sound/St3Tempo.h"

#include <algorithm>
#include <cstddef>

namespace orvesta::sound {
namespace {

constexpr std::size_t kHeaderSize = 0x60;
constexpr std::size_t kTempoOffset = 0x32;
constexpr std::uint8_t kLowestTempo = 32;
constexpr std::uint8_t kDefaultTempo = 125;
constexpr std::uint8_t kCommandT = 20;

std::size_t Read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | (static_cast<std::size_t>(bytes[at + 1]) << 8);
}

bool IsS3m(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= kHeaderSize && bytes[0x2C] == 'S' && bytes[0x2D] == 'C' &&
         bytes[0x2E] == 'R' && bytes[0x2F] == 'M';
}

// Walks one packed pattern (64 rows, each ended by a zero byte) and blanks the low tempos.
void RemoveLowTempos(std::vector<std::uint8_t>& bytes, std::size_t start) {
  if (start + 2 > bytes.size()) {
    return;
  }
  const std::size_t end = std::min(bytes.size(), start + Read16(bytes, start));
  std::size_t at = start + 2;
  for (int row = 0; row < 64 && at < end;) {
    const std::uint8_t mask = bytes[at++];
    if (mask == 0) {
      ++row;
      continue;
    }
    at += (mask & 0x20) ? 2 : 0;
    at += (mask & 0x40) ? 1 : 0;
    if ((mask & 0x80) != 0) {
      if (at + 2 > end) {
        return;
      }
      if (bytes[at] == kCommandT && bytes[at + 1] <= kLowestTempo) {
        bytes[at] = 0;
        bytes[at + 1] = 0;
      }
      at += 2;
    }
  }
}

}  // namespace

std::vector<std::uint8_t> WithSt3Tempos(std::span<const std::uint8_t> fileBytes) {
  std::vector<std::uint8_t> bytes(fileBytes.begin(), fileBytes.end());
  if (!IsS3m(bytes)) {
    return bytes;
  }
  if (bytes[kTempoOffset] <= kLowestTempo) {
    bytes[kTempoOffset] = kDefaultTempo;
  }
  const std::size_t orders = Read16(bytes, 0x20);
  const std::size_t instruments = Read16(bytes, 0x22);
  const std::size_t patterns = Read16(bytes, 0x24);
  const std::size_t pointers = kHeaderSize + orders + instruments * 2;
  for (std::size_t p = 0; p < patterns; ++p) {
    const std::size_t at = pointers + p * 2;
    if (at + 2 > bytes.size()) {
      break;
    }
    const std::size_t paragraph = Read16(bytes, at);
    if (paragraph != 0) {
      RemoveLowTempos(bytes, paragraph * 16);
    }
  }
  return bytes;
}

}  // namespace orvesta::sound
