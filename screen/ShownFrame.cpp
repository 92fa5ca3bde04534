#include "screen/ShownFrame.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orvesta::screen {
namespace {

// Looked at on every rest, so the attribute bytes are tested eight cells at a time.
bool AnyCellBlinks(const VgaText& vga) {
  const int rows = std::clamp(vga.rows, 1, kTextMemoryRows);
  const std::size_t bytes = static_cast<std::size_t>(rows) * kColumns * 2;
  static_assert(std::endian::native == std::endian::little, "the mask takes byte 1 as high");
  constexpr std::uint64_t kBlinkBits = 0x8000'8000'8000'8000ULL;  // bit 7 of each attribute
  std::uint64_t seen = 0;
  for (std::size_t offset = 0; offset < bytes; offset += 16) {
    std::uint64_t words[2];
    std::memcpy(words, vga.textMemory.data() + offset, sizeof words);
    seen |= (words[0] | words[1]) & kBlinkBits;
  }
  return seen != 0;
}

// Taken as shown whenever it is switched on and on the page; a shape that draws no line is
// rare enough not to be worth telling apart.
bool CursorOnPage(const VgaText& vga) {
  return (vga.cursorStart & 0x20) == 0 && vga.cursorRow >= 0 && vga.cursorRow < vga.rows &&
         vga.cursorColumn >= 0 && vga.cursorColumn < kColumns;
}

}  // namespace

bool BlinkShows(const VgaText& vga) {
  return AnyCellBlinks(vga) || CursorOnPage(vga);
}

ShownFrame::Look ShownFrame::Capture(const VgaText& vga, std::uint64_t frameNumber) const {
  Look look;
  look.rows = vga.rows;
  look.fontHeight = vga.fontHeight;
  look.cursorColumn = vga.cursorColumn;
  look.cursorRow = vga.cursorRow;
  look.cursorStart = vga.cursorStart;
  look.cursorEnd = vga.cursorEnd;
  look.attributeRegisters = vga.attributeRegisters;
  look.dac = vga.dac;
  look.flashPending = vga.flashPending;
  look.flashColour = vga.flashPending ? vga.flashColour : DacColour{};
  const BlinkPhase phase = BlinkPhaseAt(frameNumber);
  look.charactersLit = drawsBlink_ && phase.charactersLit && AnyCellBlinks(vga);
  look.cursorLit = drawsBlink_ && phase.cursorLit && CursorOnPage(vga);
  return look;
}

std::size_t ShownFrame::PageBytes(const VgaText& vga) {
  return static_cast<std::size_t>(std::clamp(vga.rows, 1, kTextMemoryRows)) * kColumns * 2;
}

bool ShownFrame::Same(const VgaText& vga, const Look& look) const {
  return known_ && look == shown_ &&
         std::memcmp(vga.textMemory.data(), shownCells_.data(), PageBytes(vga)) == 0;
}

bool ShownFrame::Matches(const VgaText& vga) const {
  Look look = Capture(vga, 0);
  // Compared without the blink phases: the caller asks whether the page itself changed.
  look.charactersLit = shown_.charactersLit;
  look.cursorLit = shown_.cursorLit;
  return Same(vga, look);
}

bool ShownFrame::Update(const VgaText& vga, std::uint64_t frameNumber) {
  // Checked in place and copied only when changed: an unchanged frame reads the page once.
  const Look look = Capture(vga, frameNumber);
  changedCells_.clear();
  if (known_ && look == shown_) {
    FindChangedCells(vga);
    if (changedCells_.empty()) return false;
    everythingChanged_ = false;
  } else {
    everythingChanged_ = true;
  }
  shown_ = look;
  std::memcpy(shownCells_.data(), vga.textMemory.data(), PageBytes(vga));
  known_ = true;
  return true;
}

void ShownFrame::FindChangedCells(const VgaText& vga) {
  const int rows = static_cast<int>(PageBytes(vga) / kRowBytes);
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* now = vga.textMemory.data() + static_cast<std::size_t>(row) * kRowBytes;
    const std::uint8_t* was = shownCells_.data() + static_cast<std::size_t>(row) * kRowBytes;
    if (std::memcmp(now, was, kRowBytes) == 0) continue;
    int first = 0;
    while (now[first * 2] == was[first * 2] && now[first * 2 + 1] == was[first * 2 + 1]) ++first;
    int end = kColumns;
    while (now[end * 2 - 2] == was[end * 2 - 2] && now[end * 2 - 1] == was[end * 2 - 1]) --end;
    changedCells_.push_back({row, first, end});
  }
}

}  // namespace orvesta::screen
