#pragma once
// Turns the emulated text display into the escape sequences that draw it on an ANSI/VT
// terminal: code page 437 as UTF-8, the attribute colours through the attribute registers
// and the DAC, blinking as SGR 5. It keeps the frame it drew last, so a new frame sends only
// the cells that changed: after a palette change, the cells whose colours now look different.
// On a terminal whose palette may be ours (see UsePaletteSlots) the cells name 16 palette
// entries instead, and a palette change (a fade step, the flash) redefines only the entries
// that changed: a few dozen bytes where every black cell would otherwise be sent again.
// Pure: the bytes go to a string, the caller writes them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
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

// The terminal palette entries the painter takes over for the 16 text colours, and the
// sequence that gives them back to the terminal's own colours.
inline constexpr int kPaletteSlotBase = 16;
inline constexpr int kPaletteSlots = 16;
std::string_view PaletteSlotsReset();

class TerminalPainter {
 public:
  explicit TerminalPainter(TerminalColours colours) : colours_(colours) {}

  // From now on colour c of the text modes is drawn as palette entry kPaletteSlotBase + c,
  // defined with OSC 4 to the exact colour. Only for a terminal known to take OSC 4 (it
  // answered a query of an entry, or said it is a version of tmux that does); the caller
  // gives the entries back (PaletteSlotsReset) when the terminal is given back. The next
  // frame is drawn in full.
  void UsePaletteSlots();
  bool UsesPaletteSlots() const { return paletteSlots_; }

  // Appends the bytes that turn what the terminal shows into `vga`'s visible page. The page
  // is centred on a larger terminal; on a smaller one the size notice is shown instead.
  void Paint(const screen::VgaText& vga, TerminalSize size, std::string& out);

  // Forgets what the terminal shows, so the next frame is drawn in full (after the terminal
  // itself may have been cleared or resized behind our back).
  void Invalidate() {
    shown_ = Shown::kUnknown;
    slotsKnown_ = false;
  }

 private:
  struct Cell {
    std::uint8_t character = 0;
    std::uint8_t attribute = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  // What a text colour is sent as: 0xRRGGBB, a 256-colour index, a console colour (0-15), or
  // a palette slot.
  using Ink = std::uint32_t;
  using Inks = std::array<Ink, 16>;
  // The SGR state the terminal is in while a frame is written.
  struct Pen {
    bool known = false;
    Ink foreground = 0;
    Ink background = 0;
    bool blink = false;
  };
  enum class Shown { kUnknown, kNotice, kPage };

  void PaintNotice(const screen::VgaText& vga, TerminalSize size, std::string& out);
  // Redefines the slots whose colour changed; returns which of the 16 colours did.
  void DefineSlots(const std::array<std::uint32_t, 16>& rgb, std::string& out);
  void PaintCell(const screen::VgaText& vga, const Inks& foregroundInks, const Inks& backgroundInks,
                 int column, int row, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  void SetPen(Ink foreground, Ink background, bool blink, std::string& out);
  void AppendColour(bool isBackground, Ink ink, std::string& out) const;

  TerminalColours colours_;
  Shown shown_ = Shown::kUnknown;
  TerminalSize shownSize_{};
  int shownRows_ = 0;  // the page's rows (or the rows the notice asked for)
  // What the colours were sent as, for the cells on the terminal.
  Inks shownForegroundInks_{};
  Inks shownBackgroundInks_{};
  bool paletteSlots_ = false;
  bool slotsKnown_ = false;  // the slots hold slotRgb_
  std::array<std::uint32_t, 16> slotRgb_{};
  std::vector<Cell> shownCells_;
  int left_ = 0;  // terminal column and row (0-based) of the page's top-left cell
  int top_ = 0;
  // Where the terminal cursor stands while a frame is written; column -1 when not known.
  int cursorColumn_ = -1;
  int cursorRow_ = -1;
  Pen pen_{};
};

}  // namespace orvesta::frontend
