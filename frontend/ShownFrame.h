#pragma once
// What the last presented frame showed, so a front end can tell that the next frame would
// look the same and skip all its work (no render, no upload, no write, no present). Menus and
// pauses present the same picture seventy times a second; this makes those frames free.

#include <array>
#include <cstdint>

#include "screen/VgaText.h"

namespace orvesta::frontend {

class ShownFrame {
 public:
  // `drawsBlink`: the front end draws blinking characters and the cursor itself, frame by
  // frame (the window). A terminal blinks by itself and has its own cursor, so the phase of
  // the blink does not change what it is sent.
  explicit ShownFrame(bool drawsBlink) : drawsBlink_(drawsBlink) {}

  // True, and `vga` remembered as shown, when `vga` at display frame `frameNumber` would look
  // different from the frame remembered last (or none is remembered); false when it would
  // look the same.
  bool Update(const screen::VgaText& vga, std::uint64_t frameNumber);

  // The next Update reports a change, whatever it is: the picture shown was lost.
  void Forget() { known_ = false; }

 private:
  struct Look {
    std::array<std::uint8_t, screen::kTextMemoryBytes> textMemory{};
    int rows = 0;
    int fontHeight = 0;
    int cursorColumn = 0;
    int cursorRow = 0;
    std::uint8_t cursorStart = 0;
    std::uint8_t cursorEnd = 0;
    std::array<std::uint8_t, 16> attributeRegisters{};
    std::array<screen::DacColour, 256> dac{};
    bool flashPending = false;
    screen::DacColour flashColour{};
    // The blink phases, each only where something on the page shows it (else false).
    bool charactersLit = false;
    bool cursorLit = false;
    friend bool operator==(const Look&, const Look&) = default;
  };

  void Capture(const screen::VgaText& vga, std::uint64_t frameNumber, Look& look) const;

  bool drawsBlink_;
  bool known_ = false;
  Look shown_{};
  Look next_{};
};

}  // namespace orvesta::frontend
