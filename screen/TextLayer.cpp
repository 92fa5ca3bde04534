#include "screen/TextLayer.h"

#include <algorithm>
#include <cstring>

namespace orvesta::screen {

namespace {

constexpr auto kCells = static_cast<std::int64_t>(kTextMemoryCells);  // signed, as cell indexes
constexpr std::uint64_t kFrames = static_cast<std::uint64_t>(kFramesPerSecond);
constexpr std::uint64_t kMicrosecondsPerSecond = 1'000'000;
constexpr std::size_t kZeroedBytes = 4000;  // one 80 x 25 page
// The shortest rest a wake-up source can ask for: a source that says "now" again and again
// (its event is late) must not turn the wait into a spin.
constexpr std::uint64_t kShortestWakeUpMicroseconds = 500;
// How much earlier than the wake-up after it a rest moved on to a retrace must end: room for a
// late wake from the rest.
constexpr std::uint64_t kWakeUpMarginMicroseconds = 3000;

// Frame n begins at the first whole microsecond at or after n / 70 s, so frame numbers and
// start times agree exactly however long the program runs.
std::uint64_t FrameIndex(std::uint64_t microseconds) {
  return microseconds * kFrames / kMicrosecondsPerSecond;
}
std::uint64_t FrameStart(std::uint64_t frame) {
  return (frame * kMicrosecondsPerSecond + kFrames - 1) / kFrames;
}

// Retrace n is the one that ends frame n - 1: it begins kRetraceMicroseconds before frame n.
std::uint64_t RetraceStart(std::uint64_t retrace) {
  return FrameStart(retrace) - kRetraceMicroseconds;
}
// The newest retrace that has begun by this time, 0 before the first.
std::uint64_t LatestRetraceBegun(std::uint64_t microseconds) {
  return FrameIndex(microseconds + kRetraceMicroseconds);
}

void FillTextMemory(VgaText& vga, std::uint8_t character, std::uint8_t attribute) {
  for (std::size_t i = 0; i < vga.textMemory.size(); i += 2) {
    vga.textMemory[i] = character;
    vga.textMemory[i + 1] = attribute;
  }
}

}  // namespace

TextLayer::TextLayer(VgaText& vga, FrontEnd& frontEnd, Clock& clock)
    : vga_(vga), frontEnd_(frontEnd), clock_(clock) {}

// ---- Start-up -------------------------------------------------------------------------------

void TextLayer::StartTextLayer() {
  const bool textMode = vga_.biosMode <= 3 || vga_.biosMode == 7;
  if (!textMode) {
    ResetToMode3Defaults(vga_);
    FillTextMemory(vga_, kBlankCharacter, kBlankAttribute);
  }
  const std::int64_t cell = std::int64_t{vga_.cursorRow} * kColumns + vga_.cursorColumn;
  const std::uint8_t found =
      cell >= 0 && cell < kCells ? vga_.textMemory[static_cast<std::size_t>(cell) * 2 + 1] : 0x07;
  textAttribute_ = found & 0x7F;
  // Console output keeps to the screen as it was found, whatever modes come later.
  vga_.windowTop = 0;
  vga_.windowBottom = ScreenRows() - 1;
}

void TextLayer::InitVideo() {
  textSegment_ = vga_.biosMode == 7 ? kMonochromeTextSegment : kColourTextSegment;
  // Display page 0 is the only page this display has, so selecting it changes nothing.
}

// ---- Modes and cursor -----------------------------------------------------------------------

void TextLayer::SetTextMode25() {
  ResetToMode3Defaults(vga_);
  FillTextMemory(vga_, kBlankCharacter, kBlankAttribute);
}

void TextLayer::SetTextMode50() {
  SetTextMode8x8(50);
}

void TextLayer::SetTextMode8x8(int rows) {
  rows = std::clamp(rows, 50, kTextMemoryRows);  // 204 at most: the BIOS row byte holds it
  // Mode 3 with the keep-memory bit: defaults come back, the cells stay.
  ResetToMode3Defaults(vga_);
  // Loading the 8x8 font reprograms the display for 50 rows and sets the cursor shape that
  // fits an 8-line cell.
  vga_.rows = rows;
  vga_.fontHeight = 8;
  vga_.biosRowsMinusOne = static_cast<std::uint8_t>(rows - 1);
  vga_.cursorStart = 0x06;
  vga_.cursorEnd = 0x07;
}

void TextLayer::HideCursor() {
  // Only the start byte is set; bit 5 turns the cursor off, the end byte keeps its value.
  vga_.cursorStart = 0x7F;
}

void TextLayer::RestoreCursor() {
  vga_.cursorStart &= 0xDF;
}

void TextLayer::SetCursor(int column, int row) {
  // The BIOS takes column and row as bytes.
  vga_.cursorColumn = static_cast<std::uint8_t>(column - 1);
  vga_.cursorRow = static_cast<std::uint8_t>(row - 1);
}

// ---- Direct cell writes ---------------------------------------------------------------------

void TextLayer::StoreCells(std::int64_t firstCell, std::uint8_t character, std::uint8_t attribute,
                           std::int64_t count) {
  const std::int64_t begin = std::max<std::int64_t>(firstCell, 0);
  const std::int64_t end =
      std::min<std::int64_t>(firstCell + std::max<std::int64_t>(count, 0), kCells);
  std::uint8_t* at = vga_.textMemory.data() + begin * 2;
  for (std::int64_t cell = begin; cell < end; ++cell) {
    *at++ = character;
    *at++ = attribute;
  }
}

void TextLayer::PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
  StoreCells(std::int64_t{row - 1} * kColumns + (column - 1), character, attribute, 1);
}

void TextLayer::FillCells(int column, int row, std::uint8_t character, std::uint8_t attribute,
                          int count) {
  StoreCells(std::int64_t{row - 1} * kColumns + (column - 1), character, attribute, count);
}

void TextLayer::ZeroTextMemory() {
  std::fill_n(vga_.textMemory.begin(), kZeroedBytes, std::uint8_t{0});
}

int TextLayer::ScreenRows() const {
  const std::uint8_t rows = static_cast<std::uint8_t>(vga_.biosRowsMinusOne + 1);
  return rows < 12 ? 12 : rows;
}

int TextLayer::ScreenColumns() const {
  return vga_.biosColumns < 40 ? 40 : vga_.biosColumns;
}

void TextLayer::ClearScreen() {
  // This display has colour text memory only; a start on a monochrome screen clears it too.
  StoreCells(0, kBlankCharacter, kBlankAttribute, std::int64_t{ScreenRows()} * ScreenColumns());
}

// ---- Text at the cursor ---------------------------------------------------------------------

void TextLayer::SetTextColour(std::uint8_t colour) {
  textAttribute_ = static_cast<std::uint8_t>((textAttribute_ & 0x70) | colour);
}

void TextLayer::SetTextBackground(std::uint8_t colour) {
  textAttribute_ = static_cast<std::uint8_t>((textAttribute_ & 0x8F) | ((colour & 7) << 4));
}

void TextLayer::WriteText(std::string_view text) {
  CheckBreak();
  // Every pass of the playback writes its values through here: one cell at a time, without
  // the general clipping of StoreCells, and the cursor kept in locals (a byte store could
  // otherwise alias it, and it would be read back after every cell).
  int column = vga_.cursorColumn;
  int row = vga_.cursorRow;
  const std::uint8_t attribute = textAttribute_;
  for (char c : text) {
    const std::int64_t cell = std::int64_t{row} * kColumns + column;
    if (cell >= 0 && cell < kCells) {
      std::uint8_t* at = vga_.textMemory.data() + cell * 2;
      at[0] = static_cast<std::uint8_t>(c);
      at[1] = attribute;
    }
    if (++column >= kColumns) {
      vga_.cursorColumn = column;
      vga_.cursorRow = row;
      LineEnd();
      column = vga_.cursorColumn;
      row = vga_.cursorRow;
    }
  }
  vga_.cursorColumn = column;
  vga_.cursorRow = row;
}

void TextLayer::WriteLine(std::string_view text) {
  WriteText(text);
  LineEnd();
}

void TextLayer::LineEnd() {
  vga_.cursorColumn = 0;
  if (++vga_.cursorRow > vga_.windowBottom) {
    ScrollWindowUp();
    vga_.cursorRow = vga_.windowBottom;
  }
}

void TextLayer::ScrollWindowUp() {
  const auto rowOffset = [](int row) { return static_cast<std::size_t>(row) * kRowBytes; };
  const int lastRow = std::min<int>(vga_.windowBottom, static_cast<int>(kCells / kColumns) - 1);
  for (int row = std::max(vga_.windowTop, 0); row < lastRow; ++row) {
    std::memcpy(&vga_.textMemory[rowOffset(row)], &vga_.textMemory[rowOffset(row + 1)], kRowBytes);
  }
  StoreCells(std::int64_t{lastRow} * kColumns, kBlankCharacter, textAttribute_, kColumns);
}

// ---- Keyboard -------------------------------------------------------------------------------

void TextLayer::CheckBreak() {
  if (!vga_.breakRequested) return;
  // Cleared before the handler runs: it usually leaves by throwing, and the layer has to be
  // in order for whatever runs next.
  vga_.breakRequested = false;
  if (breakHandler_) breakHandler_();
}

bool TextLayer::KeyAvailable() {
  frontEnd_.PumpEvents(vga_);
  CheckBreak();
  PresentIfDue();
  const bool available = vga_.scanCodePending || !vga_.keyboard.empty();
  if (!available) RestUntilSomethingIsDue();
  return available;
}

std::uint8_t TextLayer::ReadKeyChar() {
  for (;;) {
    frontEnd_.PumpEvents(vga_);
    CheckBreak();
    PresentIfDue();
    if (vga_.scanCodePending) {
      vga_.scanCodePending = false;
      return vga_.pendingScanCode;
    }
    if (!vga_.keyboard.empty()) {
      const Key key = vga_.keyboard.front();
      vga_.keyboard.pop_front();
      if (key.character == 0) {
        vga_.scanCodePending = true;
        vga_.pendingScanCode = key.scanCode;
      }
      return key.character;
    }
    RestUntilSomethingIsDue();
  }
}

void TextLayer::RestUntilSomethingIsDue() {
  // Nothing the program shows can change before the next retrace or the next wake-up, so the
  // front end may rest until then unless a key comes first. A loop changes nothing between
  // its polls, so while the page is as presented and nothing blinks on it, the next retrace
  // would show the same picture: then only a key or the wake-up ends the rest.
  std::uint64_t timeout = kLongestRestMicroseconds;
  const std::uint64_t now = clock_.MonotonicMicroseconds();
  if (!presented_.Matches(vga_) || BlinkShows(vga_)) {
    const std::uint64_t nextRetrace = RetraceStart(LatestRetraceBegun(now) + 1);
    timeout = nextRetrace > now ? nextRetrace - now : 0;
  }
  if (wakeUpSource_) {
    timeout = std::min(timeout, WakeUpRest(now, wakeUpSource_()));
  }
  frontEnd_.Idle(timeout);
}

std::uint64_t TextLayer::WakeUpRest(std::uint64_t now, const WakeUp& wakeUp) const {
  const std::uint64_t rest = std::max(wakeUp.next, kShortestWakeUpMicroseconds);
  // A loop woken inside a retrace already presented could show what it draws only at the next
  // one, and would need a second pass there. Waking at that retrace instead shows the same
  // frame after one pass, provided the wake-up after comes a margin later: the pass then still
  // finds what the first wake-up brought, and nothing newer.
  if (!wakeUp.following) return rest;
  const std::uint64_t retrace = LatestRetraceBegun(now + rest);
  if (retrace > lastPresentedFrame_) return rest;
  const std::uint64_t untilRetrace = RetraceStart(retrace + 1) - now;
  if (untilRetrace + kWakeUpMarginMicroseconds > *wakeUp.following) return rest;
  return untilRetrace;
}

// ---- Retrace and presenting -----------------------------------------------------------------

void TextLayer::WaitRetrace() {
  const std::uint64_t now = clock_.MonotonicMicroseconds();
  std::uint64_t retrace = LatestRetraceBegun(now);
  const bool inRetrace = retrace > FrameIndex(now);
  // A retrace serves one wait only. The fades write their colours in nanoseconds; without
  // this rule a whole fade would fall into one frame instead of one step per frame.
  if (!inRetrace || retrace == lastRetraceServed_) {
    ++retrace;
    clock_.SleepUntil(RetraceStart(retrace));
  }
  // Taken as reached even when the sleep overshot it, so a late wake-up never costs a frame.
  lastRetraceServed_ = retrace;
  PresentRetrace(retrace);
}

void TextLayer::PresentIfDue() {
  const std::uint64_t retrace = LatestRetraceBegun(clock_.MonotonicMicroseconds());
  if (retrace != 0) PresentRetrace(retrace);
}

void TextLayer::PresentRetrace(std::uint64_t retrace) {
  if (retrace <= lastPresentedFrame_) return;
  lastPresentedFrame_ = retrace;
  frontEnd_.Present(vga_);
  presented_.Update(vga_, 0);
  // The flash of colour 0 has now been shown once; later frames show the DAC as it is.
  vga_.flashPending = false;
}

}  // namespace orvesta::screen
