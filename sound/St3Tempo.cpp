/*
 * Edits a copy of the file's bytes and leaves the module itself unchanged, so the original tempos
 * stay readable there.
 */
#include "sound/St3Tempo.h"

#include <cstddef>

namespace orvesta::sound {
namespace {

constexpr std::size_t kTempoOffset = 0x32;
constexpr std::uint8_t kLowestTempo = 32;
constexpr std::uint8_t kDefaultTempo = 125;

}  // namespace

std::vector<std::uint8_t> WithSt3Tempos(const Module& module) {
  std::vector<std::uint8_t> bytes = module.fileBytes;
  if (bytes.size() > kTempoOffset && bytes[kTempoOffset] <= kLowestTempo) {
    bytes[kTempoOffset] = kDefaultTempo;
  }
  for (const std::uint32_t at : module.tempoCommands) {
    // The parameter follows its command byte, and both are cleared: 32 goes, 33 stays.
    if (at + 1 < bytes.size() && bytes[at + 1] <= kLowestTempo) {
      bytes[at] = 0;
      bytes[at + 1] = 0;
    }
  }
  return bytes;
}

}  // namespace orvesta::sound
