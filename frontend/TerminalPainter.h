#pragma once
// Turns the emulated text display into the escape sequences that draw it on an ANSI/VT
// terminal: code page 437 as UTF-8, the attribute colours through the attribute registers
// and the DAC, blinking as SGR 5. It keeps the frame it drew last, so a new frame sends only
// the cells that changed; a palette or mode change sends every cell again, so the fades and
// the flash show. Pure: the bytes go to a string, the caller writes them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/VgaText.h"

namespace orvesta::frontend {

enum class TerminalColours {
  kTrueColour,  // SGR 38;2;r;g;b
  k256,         // the xterm 256-colour cube and grey ramp
  k16,          // SGR 30-37 and 90-97, 40-47: the Linux console, which shows no more
};

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The lines (apart by '\n') shown instead of the screen while the terminal is too small for it:
// the size needed and how to get it.
std::string TerminalSizeNotice(int rowsNeeded, TerminalSize actual);

// The xterm colour nearest to an 8-bit colour, from the 6x6x6 cube (16-231) or the grey ramp
// (232-255); the 16 system colours are skipped because every terminal sets them differently.
int NearestXtermColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The nearest of the Linux console's colours in the order of SGR 30-37 (0-7) and 90-97 (8-15):
// the VGA palette, which the console itself loads. A background has only the first eight.
int NearestConsoleColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                         bool isBackground);

class TerminalPainter {
 public:
  explicit TerminalPainter(TerminalColours colours) : colours_(colours) {}

  // Appends the bytes that turn what the terminal shows into `vga`'s visible page. The page
  // is centred on a larger terminal; on a smaller one the size notice is shown instead.
  void Paint(const screen::VgaText& vga, TerminalSize size, std::string& out);

  // Forgets what the terminal shows, so the next frame is drawn in full (after the terminal
  // itself may have been cleared or resized behind our back).
  void Invalidate() { shown_ = Shown::kUnknown; }

 private:
  struct Cell {
    std::uint8_t character = 0;
    std::uint8_t attribute = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  // What the colours of every cell depend on besides its attribute.
  struct PaletteKey {
    std::array<std::uint8_t, 16> attributeRegisters{};
    std::uint64_t dacGeneration = 0;
    bool flashPending = false;
    screen::DacColour flashColour{};
    friend bool operator==(const PaletteKey&, const PaletteKey&) = default;
  };
  // The SGR state the terminal is in while a frame is written.
  struct Pen {
    bool known = false;
    std::uint32_t foreground = 0;  // 0xRRGGBB
    std::uint32_t background = 0;
    bool blink = false;
  };
  enum class Shown { kUnknown, kNotice, kPage };

  void PaintNotice(const screen::VgaText& vga, TerminalSize size, std::string& out);
  void PaintCell(const screen::VgaText& vga, int column, int row, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  void SetPen(std::uint32_t foreground, std::uint32_t background, bool blink, std::string& out);
  void AppendColour(bool isBackground, std::uint32_t rgb, std::string& out) const;

  TerminalColours colours_;
  Shown shown_ = Shown::kUnknown;
  TerminalSize shownSize_{};
  int shownRows_ = 0;  // the page's rows (or the rows the notice asked for)
  PaletteKey shownPalette_{};
  std::vector<Cell> shownCells_;
  int left_ = 0;  // terminal column and row (0-based) of the page's top-left cell
  int top_ = 0;
  // Where the terminal cursor stands while a frame is written; column -1 when not known.
  int cursorColumn_ = -1;
  int cursorRow_ = -1;
  Pen pen_{};
};

}  // namespace orvesta::frontend
