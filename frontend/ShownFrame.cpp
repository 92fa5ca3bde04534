#include "frontend/ShownFrame.h"

#include <algorithm>
#include <utility>

#include "frontend/Renderer.h"

namespace orvesta::frontend {
namespace {

// The rows any front end draws from text memory; no state can make them reach past it.
constexpr int kMaxRows = static_cast<int>(screen::kTextMemoryBytes / (2 * screen::kColumns));

bool AnyCellBlinks(const screen::VgaText& vga) {
  const int rows = std::clamp(vga.rows, 1, kMaxRows);
  const std::size_t cells = static_cast<std::size_t>(rows) * screen::kColumns;
  for (std::size_t cell = 0; cell < cells; ++cell) {
    if ((vga.textMemory[cell * 2 + 1] & 0x80) != 0) return true;
  }
  return false;
}

// Taken as shown whenever it is switched on and on the page; a shape that draws no line is
// rare enough not to be worth telling apart.
bool CursorOnPage(const screen::VgaText& vga) {
  return (vga.cursorStart & 0x20) == 0 && vga.cursorRow >= 0 && vga.cursorRow < vga.rows &&
         vga.cursorColumn >= 0 && vga.cursorColumn < screen::kColumns;
}

}  // namespace

void ShownFrame::Capture(const screen::VgaText& vga, std::uint64_t frameNumber, Look& look) const {
  look.textMemory = vga.textMemory;
  look.rows = vga.rows;
  look.fontHeight = vga.fontHeight;
  look.cursorColumn = vga.cursorColumn;
  look.cursorRow = vga.cursorRow;
  look.cursorStart = vga.cursorStart;
  look.cursorEnd = vga.cursorEnd;
  look.attributeRegisters = vga.attributeRegisters;
  look.dac = vga.dac;
  look.flashPending = vga.flashPending;
  look.flashColour = vga.flashPending ? vga.flashColour : screen::DacColour{};
  const BlinkPhase phase = BlinkPhaseAt(frameNumber);
  look.charactersLit = drawsBlink_ && phase.charactersLit && AnyCellBlinks(vga);
  look.cursorLit = drawsBlink_ && phase.cursorLit && CursorOnPage(vga);
}

bool ShownFrame::Update(const screen::VgaText& vga, std::uint64_t frameNumber) {
  Capture(vga, frameNumber, next_);
  if (known_ && next_ == shown_) return false;
  std::swap(shown_, next_);
  known_ = true;
  return true;
}

}  // namespace orvesta::frontend
