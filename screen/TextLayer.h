#pragma once
// The text-screen layer: modes, cursor, cell writes, text at the cursor, keyboard and the
// vertical retrace, all on the emulated VgaText state. It is the only way the program reaches
// the display and the keyboard; the front end sees the state when a frame is presented.

#include <cstdint>
#include <functional>
#include <string_view>

#include "screen/Clock.h"
#include "screen/FrontEnd.h"
#include "screen/VgaText.h"

namespace orvesta::screen {

// 70 frames a second, as the 400-line text modes run, with a short retrace at the end of each.
inline constexpr double kFramesPerSecond = 70.0;

class TextLayer {
 public:
  TextLayer(VgaText& vga, FrontEnd& frontEnd, Clock& clock);

  // Start of the text layer: a non-text mode becomes mode 3, and the text attribute starts as
  // the attribute under the cursor with blink cleared.
  void StartTextLayer();
  void InitVideo();

  void SetTextMode25();
  void SetTextMode50();
  void HideCursor();
  void RestoreCursor();
  void SetCursor(int column, int row);  // 1-based

  // Direct cell writes; 1-based positions. Nothing is written past the 32 KiB of text memory.
  void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute);
  void FillCells(int column, int row, std::uint8_t character, std::uint8_t attribute, int count);
  void ZeroTextMemory();
  void ClearScreen();
  int ScreenRows() const;
  int ScreenColumns() const;

  void SetTextColour(std::uint8_t colour);
  void SetTextBackground(std::uint8_t colour);
  std::uint8_t TextAttribute() const { return textAttribute_; }

  // Text in code page 437 at the cursor, wrapping and scrolling inside the console window.
  void WriteText(std::string_view text);
  // The same followed by a line end (column 1 of the next row, scrolling at the bottom).
  void WriteLine(std::string_view text);

  bool KeyAvailable();
  std::uint8_t ReadKeyChar();
  void WaitRetrace();

  // Called at the next keyboard read or text write after the break key. The handler is
  // expected not to return (it ends the program); if it does, the layer carries on.
  void SetBreakHandler(std::function<void()> handler) { breakHandler_ = std::move(handler); }

  VgaText& Vga() { return vga_; }
  const VgaText& Vga() const { return vga_; }
  Clock& ClockSource() { return clock_; }
  FrontEnd& Front() { return frontEnd_; }

 private:
  void CheckBreak();
  void PresentIfDue();
  void LineEnd();

  VgaText& vga_;
  FrontEnd& frontEnd_;
  Clock& clock_;
  std::uint8_t textAttribute_ = 0x07;
  std::function<void()> breakHandler_;
  std::uint64_t lastPresentedFrame_ = ~std::uint64_t{0};
  std::uint64_t lastRetraceServed_ = ~std::uint64_t{0};
};

}  // namespace orvesta::screen
