#pragma once
// What the last presented frame showed, so a front end can tell that the next frame would
// look the same and skip all its work (no render, no upload, no write, no present). Menus and
// pauses present the same picture seventy times a second; this makes those frames free.

#include <array>
#include <cstdint>
#include <vector>

#include "screen/VgaText.h"

namespace orvesta::screen {

// The VGA blinks characters with a period of 32 frames and the cursor with one of 16.
inline constexpr int kCharacterBlinkFrames = 32;
inline constexpr int kCursorBlinkFrames = 16;

// Whether blinking characters and the cursor are lit in a display frame.
struct BlinkPhase {
  bool charactersLit = true;
  bool cursorLit = true;
};
constexpr BlinkPhase BlinkPhaseAt(std::uint64_t frameNumber) {
  return {frameNumber % kCharacterBlinkFrames < kCharacterBlinkFrames / 2,
          frameNumber % kCursorBlinkFrames < kCursorBlinkFrames / 2};
}

// Whether anything on the page blinks: a cell with the blink bit, or the cursor switched on.
bool BlinkShows(const VgaText& vga);

class ShownFrame {
 public:
  // `drawsBlink`: the front end draws blinking characters and the cursor itself, frame by
  // frame (the window). A terminal blinks by itself and has its own cursor, so the phase of
  // the blink does not change what it is sent.
  explicit ShownFrame(bool drawsBlink) : drawsBlink_(drawsBlink) {}

  // True, and `vga` remembered as shown, when `vga` at display frame `frameNumber` would look
  // different from the frame remembered last (or none is remembered); false when it would
  // look the same.
  bool Update(const VgaText& vga, std::uint64_t frameNumber);

  // True when `vga` looks as the frame remembered last, blink phases aside.
  bool Matches(const VgaText& vga) const;

  // The next Update reports a change, whatever it is: the picture shown was lost.
  void Forget() { known_ = false; }

  // What the last Update that returned true found: a change of everything (the first frame,
  // or the mode, colours, cursor or a blink phase changed), or of these cells only, so a front
  // end can redraw just them.
  struct CellSpan {
    int row = 0;
    int firstColumn = 0;
    int endColumn = 0;  // one past the last changed cell
    friend bool operator==(const CellSpan&, const CellSpan&) = default;
  };
  bool EverythingChanged() const { return everythingChanged_; }
  const std::vector<CellSpan>& ChangedCells() const { return changedCells_; }

 private:
  // Everything but the text memory, which is compared in place.
  struct Look {
    int rows = 0;
    int fontHeight = 0;
    int cursorColumn = 0;
    int cursorRow = 0;
    std::uint8_t cursorStart = 0;
    std::uint8_t cursorEnd = 0;
    std::array<std::uint8_t, 16> attributeRegisters{};
    std::array<DacColour, 256> dac{};
    bool flashPending = false;
    DacColour flashColour{};
    // The blink phases, each only where something on the page shows it (else false).
    bool charactersLit = false;
    bool cursorLit = false;
    friend bool operator==(const Look&, const Look&) = default;
  };

  Look Capture(const VgaText& vga, std::uint64_t frameNumber) const;
  bool Same(const VgaText& vga, const Look& look) const;
  void FindChangedCells(const VgaText& vga);
  static std::size_t PageBytes(const VgaText& vga);

  bool drawsBlink_;
  bool known_ = false;
  Look shown_{};
  // The cells of the page as shown (only the rows of its mode are compared and kept).
  std::array<std::uint8_t, kTextMemoryBytes> shownCells_{};
  bool everythingChanged_ = true;
  std::vector<CellSpan> changedCells_;
};

}  // namespace orvesta::screen
