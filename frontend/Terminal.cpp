#include "frontend/Terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace orvesta::frontend {
namespace {

TerminalTime Now() {
  return std::chrono::duration_cast<TerminalTime>(
      std::chrono::steady_clock::now().time_since_epoch());
}

timespec Duration(std::uint64_t microseconds) {
  return {static_cast<std::time_t>(microseconds / 1'000'000),
          static_cast<long>(microseconds % 1'000'000) * 1000};
}

bool InputWaiting(int fd, std::uint64_t timeoutMicroseconds, bool& closed) {
  pollfd in{fd, POLLIN, 0};
  const timespec timeout = Duration(timeoutMicroseconds);
  if (ppoll(&in, 1, &timeout, nullptr) <= 0) return false;
  if ((in.revents & POLLIN) != 0) return true;
  // Hung up or invalid with nothing left to read: stop looking, or every poll returns at once.
  closed = (in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  return false;
}

// One frame goes out as one write; a terminal that takes it in parts gets the rest after.
void WriteFrame(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 50);
    } else {
      return;
    }
  }
}

}  // namespace

TerminalColours ColoursFromEnvironment(const char* colorterm, const char* term) {
  const std::string_view value(colorterm == nullptr ? "" : colorterm);
  if (value.find("truecolor") != std::string_view::npos ||
      value.find("24bit") != std::string_view::npos) {
    return TerminalColours::kTrueColour;
  }
  // The Linux console shows sixteen colours, and they are the VGA palette itself: older kernels
  // take the 256-colour sequences apart into other attributes (blink, underline), newer ones
  // round them their own way, while the nearest of its own sixteen is the cell's VGA colour.
  if (term != nullptr && std::string_view(term).starts_with("linux")) return TerminalColours::k16;
  return TerminalColours::k256;
}

TerminalFrontEnd::TerminalFrontEnd(int inputFd, int outputFd, TerminalOptions options)
    : guard_(inputFd, outputFd, options.guard),
      inputFd_(inputFd),
      outputFd_(outputFd),
      painter_(options.colours) {
  // The Linux console takes neither question and would print the first one's characters.
  if (options.probePalette && options.colours != TerminalColours::k16) {
    // Entry kPaletteSlotBase's colour (OSC 4), the terminal's name and version (XTVERSION),
    // then the primary device attributes, which come back last from every terminal: an
    // answer to either question before them tells that the palette may be redefined.
    const std::string probe =
        "\x1b]4;" + std::to_string(kPaletteSlotBase) + ";?\x1b\\\x1b[>0q\x1b[c";
    WriteFrame(outputFd_, probe);
    probing_ = true;
  }
}

void TerminalFrontEnd::PumpEvents(screen::VgaText& vga) {
  // Ctrl-C typed arrives as a byte; SIGINT is the break key sent from outside.
  if (guard_.TakeInterrupt()) vga.breakRequested = true;
  if (const int signal = guard_.TakeEndSignal(); signal != 0) RequestEnd(vga, signal);
  if (guard_.RetakeIfContinued()) painter_.Invalidate();
  ReadInput(vga);
  Deliver(decoder_.Expire(Now()), vga);
  // No more keys can come (the terminal closed while SIGHUP was ignored, or its input
  // failed): a program left polling it would run on unseen, so this is a hang-up.
  if (inputClosed_) RequestEnd(vga, SIGHUP);
}

void TerminalFrontEnd::RequestEnd(screen::VgaText& vga, int signal) {
  vga.breakRequested = true;
  vga.endSignal = signal;
}

void TerminalFrontEnd::ReadInput(screen::VgaText& vga) {
  // A rest that ran out found nothing to read a moment ago; a byte arriving since ends the
  // next rest at once and is read then. One poll fewer for every pass.
  if (restFoundNothing_) {
    restFoundNothing_ = false;
    return;
  }
  char buffer[256];
  while (!inputClosed_ && InputWaiting(inputFd_, 0, inputClosed_)) {
    const ssize_t count = read(inputFd_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      // Readable yet nothing to read: the other end is gone.
      inputClosed_ = count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      return;
    }
    Deliver(decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(count)), Now()), vga);
    if (static_cast<std::size_t>(count) < sizeof buffer) return;
  }
}

void TerminalFrontEnd::Deliver(const std::vector<TerminalInputEvent>& events,
                               screen::VgaText& vga) {
  for (const TerminalInputEvent& event : events) {
    if (event.report != TerminalReport::kNone) {
      if (!probing_) continue;
      if (event.report == TerminalReport::kDeviceAttributes) {
        probing_ = false;
      } else if (!painter_.UsesPaletteSlots()) {
        guard_.GiveBackPaletteSlots(PaletteSlotsReset());
        painter_.UsePaletteSlots();
        shownFrame_.Forget();
      }
    } else if (event.isBreak) {
      vga.breakRequested = true;
    } else {
      vga.keyboard.push_back(event.key);
    }
  }
}

void TerminalFrontEnd::Present(const screen::VgaText& vga) {
  if (guard_.RetakeIfContinued()) {
    painter_.Invalidate();
    shownFrame_.Forget();
  }
  const TerminalSize size = QuerySize(vga.rows);
  // The same frame on a terminal of the same size would send nothing: skip even the look.
  const bool changed = shownFrame_.Update(vga, 0);
  if (!changed && size == presentedSize_) return;
  presentedSize_ = size;
  frame_.clear();
  AskForSize(vga.rows, size);
  painter_.Paint(vga, size, frame_);
  WriteFrame(outputFd_, frame_);
}

TerminalSize TerminalFrontEnd::QuerySize(int rowsNeeded) {
  // Asked again only after a SIGWINCH (or a stop): a frame goes out on every tick heard, and the
  // question would cost one system call each.
  if (guard_.TakeResize()) {
    winsize window{};
    const bool told =
        ioctl(outputFd_, TIOCGWINSZ, &window) == 0 && window.ws_col != 0 && window.ws_row != 0;
    toldSize_ = told ? std::optional<TerminalSize>({window.ws_col, window.ws_row}) : std::nullopt;
  }
  // A terminal that does not tell its size is taken to be the size we need.
  return toldSize_.value_or(TerminalSize{screen::kColumns, rowsNeeded});
}

int TerminalFrontEnd::RowsShowable() {
  // A terminal that does not tell its size is given the standard page, which it is asked for.
  const TerminalSize size = QuerySize(kStandardRows);
  if (size.columns < screen::kColumns) return 0;
  return size.rows;
}

// Appends the request to the frame, so it goes out with it.
void TerminalFrontEnd::AskForSize(int rowsNeeded, TerminalSize size) {
  if (rowsNeeded == rowsAskedFor_) return;
  rowsAskedFor_ = rowsNeeded;
  if (size.columns >= screen::kColumns && size.rows >= rowsNeeded) return;
  // xterm's window operation "resize to rows x columns"; terminals without it ignore it and
  // the size notice stays until the user makes room.
  const int columns = size.columns > screen::kColumns ? size.columns : screen::kColumns;
  guard_.RememberSizeRequest(size.columns, size.rows, columns, rowsNeeded);
  frame_ += "\x1b[8;" + std::to_string(rowsNeeded) + ";" + std::to_string(columns) + "t";
}

void TerminalFrontEnd::Idle(std::uint64_t timeoutMicroseconds) {
  // A lone Esc becomes the Esc key when its time is up, so the rest ends then at the latest.
  if (const auto deadline = decoder_.Deadline()) {
    const auto left = std::max(*deadline - Now(), TerminalTime{0});
    timeoutMicroseconds = std::min(timeoutMicroseconds, static_cast<std::uint64_t>(left.count()));
  }
  if (inputClosed_) {
    const timespec timeout = Duration(timeoutMicroseconds);
    ppoll(nullptr, 0, &timeout, nullptr);
  } else {
    pollfd in{inputFd_, POLLIN, 0};
    const timespec timeout = Duration(timeoutMicroseconds);
    restFoundNothing_ = ppoll(&in, 1, &timeout, nullptr) == 0;
  }
}

void TerminalFrontEnd::EmitConsoleLine(std::string_view text, bool isError) {
  guard_.KeepConsoleLine(text, isError);
}

std::unique_ptr<screen::FrontEnd> OpenTerminalFrontEnd(std::string& whyNot) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    whyNot = "standard input and output are not both terminals";
    return nullptr;
  }
  if (const char* term = std::getenv("TERM"); term != nullptr && std::string_view(term) == "dumb") {
    whyNot = "the terminal (TERM=dumb) cannot move its cursor or show colours";
    return nullptr;
  }
  TerminalOptions options;
  options.colours = ColoursFromEnvironment(std::getenv("COLORTERM"), std::getenv("TERM"));
  options.guard.handleSignals = true;
  options.guard.errorFd = STDERR_FILENO;
  return std::make_unique<TerminalFrontEnd>(STDIN_FILENO, STDOUT_FILENO, options);
}

}  // namespace orvesta::frontend
