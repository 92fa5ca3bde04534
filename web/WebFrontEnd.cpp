#include "web/WebFrontEnd.h"

#include <algorithm>
#include <csignal>
#include <string>

#include "frontend/Cp437.h"
#include "frontend/Utf8.h"
#include "screen/TextLayer.h"
#include "web/PageBridge.h"
#include "web/PageRest.h"

namespace orvesta::web {
namespace {

constexpr std::uint64_t kLongestPageRestMicroseconds = 2'000'000;

}  // namespace

void WebFrontEnd::PumpEvents(screen::VgaText& vga) {
  for (PageInput input = TakePageInput(); input.kind != PageInput::Kind::kNone;
       input = TakePageInput()) {
    switch (input.kind) {
      case PageInput::Kind::kKey:
        if (input.character == 0) {
          vga.keyboard.push_back(screen::Key{0, input.scanCode});
        } else if (input.scanCode != 0) {
          // Enter, Esc, Backspace, Tab: a character and a scan code, as the BIOS gives them.
          vga.keyboard.push_back(
              screen::Key{static_cast<std::uint8_t>(input.character), input.scanCode});
        } else if (const int code = frontend::UnicodeToCp437(input.character); code > 0) {
          // Typed text carries no scan code. A character without a CP437 code is dropped.
          vga.keyboard.push_back(screen::Key{static_cast<std::uint8_t>(code), 0});
        }
        break;
      case PageInput::Kind::kBreak:
        vga.breakRequested = true;
        break;
      case PageInput::Kind::kNewChoice:
        // Ended from outside, as a signal would end it: no break mark is left.
        newChoice_ = true;
        vga.breakRequested = true;
        vga.endSignal = SIGTERM;
        break;
      case PageInput::Kind::kNone:
        break;
    }
  }
}

// Follows real time, not the number of calls: half a second after construction gives half of
// kFramesPerSecond, however often Present ran.
std::uint64_t WebFrontEnd::DisplayFrameNumber() const {
  const auto elapsed = std::chrono::steady_clock::now() - openedAt_;
  const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  return static_cast<std::uint64_t>(static_cast<double>(micro) * screen::kFramesPerSecond / 1e6);
}

void WebFrontEnd::Present(const screen::VgaText& vga) {
  static_assert(sizeof(screen::DacColour) == 3, "the page reads the DAC as bytes");
  ShowDisplayState(vga.textMemory.data(), vga.rows, &vga.dac[0].red);
  const std::uint64_t frameNumber = DisplayFrameNumber();
  // The canvas keeps its picture, so a frame that would look the same costs nothing.
  if (!shownFrame_.Update(vga, frameNumber) && drawn_) return;
  quietRests_ = 0;
  if (!drawn_ || shownFrame_.EverythingChanged()) {
    frontend::RenderFrame(vga, frameNumber, frame_);
    DrawPicture(frame_.rgba.data(), 0, 0, frontend::Frame::kWidth, frontend::Frame::kHeight);
    drawn_ = true;
    return;
  }
  const int cellHeight = frontend::CellHeightOf(vga);
  for (const screen::ShownFrame::CellSpan& span : shownFrame_.ChangedCells()) {
    frontend::RenderCells(vga, frameNumber, span.row, span.firstColumn, span.endColumn, frame_);
    DrawPicture(frame_.rgba.data(), span.firstColumn * frontend::kCellWidth, span.row * cellHeight,
                (span.endColumn - span.firstColumn) * frontend::kCellWidth, cellHeight);
  }
}

void WebFrontEnd::Idle(std::uint64_t timeoutMicroseconds) {
  // The longest rest the text layer gives, again and again with nothing drawn in between and
  // no sound to feed: the program waits for a key and nothing it shows changes (the song menu
  // left alone). Each such rest doubles, up to a limit; the page ends a rest at the listener's
  // first input, so a key is read as soon as ever.
  if (timeoutMicroseconds >= screen::kLongestRestMicroseconds && !sound_.Playing()) {
    timeoutMicroseconds = std::min(kLongestPageRestMicroseconds,
                                   screen::kLongestRestMicroseconds << std::min(quietRests_, 8));
    ++quietRests_;
  } else {
    quietRests_ = 0;
  }
  RestInPage(sound_, timeoutMicroseconds, true);
}

void WebFrontEnd::EmitConsoleLine(std::string_view text, bool isError) {
  ShowConsoleLine(frontend::Cp437ToUtf8(text), isError);
}

}  // namespace orvesta::web
