#pragma once
// The text-screen layer: modes, cursor, cell writes, text at the cursor, keyboard and the
// vertical retrace, all on the emulated VgaText state. It is the only way the program reaches
// the display and the keyboard; the front end sees the state when a frame is presented.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "screen/Clock.h"
#include "screen/FrontEnd.h"
#include "screen/ShownFrame.h"
#include "screen/VgaText.h"

namespace orvesta::screen {

// 70 frames a second, as the 400-line text modes run, with a short retrace at the end of each.
inline constexpr double kFramesPerSecond = 70.0;
// The retrace proper: the last two scan lines' time of every frame (2 x 31.8 us).
inline constexpr std::uint64_t kRetraceMicroseconds = 64;

// The longest rest of a key poll while nothing changes: a bound for whatever might wake the
// program that the front end does not see coming.
inline constexpr std::uint64_t kLongestRestMicroseconds = 100'000;

// Segments of text memory, as the start-up check of the video mode tells them apart.
inline constexpr std::uint16_t kColourTextSegment = 0xB800;
inline constexpr std::uint16_t kMonochromeTextSegment = 0xB000;

class TextLayer {
 public:
  TextLayer(VgaText& vga, FrontEnd& frontEnd, Clock& clock);

  // Start of the text layer: a non-text mode becomes mode 3, and the text attribute starts as
  // the attribute under the cursor with blink cleared.
  void StartTextLayer();
  void InitVideo();

  void SetTextMode25();
  void SetTextMode50();
  // The 8x8 font on a display programmed for more rows than the BIOS's 50 (as many as text
  // memory holds at most): the player screen of a song whose channels need a taller table,
  // where the front end can show it. 50 is SetTextMode50.
  void SetTextMode8x8(int rows);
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
  std::uint16_t TextSegment() const { return textSegment_; }

  void SetTextColour(std::uint8_t colour);
  void SetTextBackground(std::uint8_t colour);
  std::uint8_t TextAttribute() const { return textAttribute_; }

  // Text in code page 437 at the cursor, wrapping and scrolling inside the console window.
  void WriteText(std::string_view text);
  // The same followed by a line end (column 1 of the next row, scrolling at the bottom).
  void WriteLine(std::string_view text);

  // The keyboard poll counts as a keyboard read for the break key, so a loop that only polls
  // still reacts to it. When no key is waiting the front end rests until a key may have
  // arrived, the next retrace begins or the wake-up source's time has come, whichever is first;
  // the retrace only when it would show something new (the page changed since it was last
  // presented, or something on it blinks). kLongestRestMicroseconds at most.
  bool KeyAvailable();
  std::uint8_t ReadKeyChar();
  // Returns at once inside a retrace that no earlier call has used, else waits for the next.
  void WaitRetrace();

  // Called at the next keyboard read or text write after the break key. The handler is
  // expected not to return (it ends the program); if it does, the layer carries on.
  void SetBreakHandler(std::function<void()> handler) { breakHandler_ = std::move(handler); }

  // Microseconds from now until something the program must react to besides keys and
  // retraces (while a song plays: the next tick the listener hears), and until the one after
  // it when that is known. A loop waiting for a key rests no longer than the first, except
  // that it may rest on to the retrace after it, when that retrace is the first to show what
  // the loop draws then and comes well before the second. Empty: keys and retraces only.
  struct WakeUp {
    std::uint64_t next = 0;
    std::optional<std::uint64_t> following;
  };
  using WakeUpSource = std::function<WakeUp()>;
  void SetWakeUpSource(WakeUpSource source) { wakeUpSource_ = std::move(source); }

  VgaText& Vga() { return vga_; }
  const VgaText& Vga() const { return vga_; }
  Clock& ClockSource() { return clock_; }
  FrontEnd& Front() { return frontEnd_; }

 private:
  void CheckBreak();
  void RestUntilSomethingIsDue();
  std::uint64_t WakeUpRest(std::uint64_t now, const WakeUp& wakeUp) const;
  void PresentIfDue();
  void PresentRetrace(std::uint64_t retrace);
  void LineEnd();
  void ScrollWindowUp();
  void StoreCells(std::int64_t firstCell, std::uint8_t character, std::uint8_t attribute,
                  std::int64_t count);

  VgaText& vga_;
  FrontEnd& frontEnd_;
  Clock& clock_;
  std::uint8_t textAttribute_ = 0x07;
  std::function<void()> breakHandler_;
  WakeUpSource wakeUpSource_;
  ShownFrame presented_{false};  // the page as last presented, blink aside
  std::uint16_t textSegment_ = kColourTextSegment;
  // Retraces are numbered from 1 (the one that ends the first frame); 0 means none yet.
  std::uint64_t lastPresentedFrame_ = 0;
  std::uint64_t lastRetraceServed_ = 0;
};

}  // namespace orvesta::screen
