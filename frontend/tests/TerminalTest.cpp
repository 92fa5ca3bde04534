// The terminal front end on a pseudo-terminal: what it draws (read back through a small
// model of a terminal), what it sends for an unchanged frame, the size notice, the keys, and
// the terminal given back on every way out (in a forked child that ends in each way).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/Cp437.h"
#include "frontend/Renderer.h"
#include "frontend/Terminal.h"

namespace orvesta::frontend {
namespace {

using screen::VgaText;

// A screen like the menu's: a double frame, a title, dotted fields, a highlight bar, a
// blinking mark and a run of blank cells.
VgaText MenuLikeState(int rows) {
  VgaText vga;
  screen::ResetToMode3Defaults(vga);
  vga.rows = rows;
  vga.fontHeight = rows == 50 ? 8 : 16;
  const auto put = [&](int column, int row, std::uint8_t character, std::uint8_t attribute) {
    vga.CharacterAt(column, row) = character;
    vga.AttributeAt(column, row) = attribute;
  };
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < screen::kColumns; ++column) put(column, row, 0xFA, 0x08);
  }
  for (int column = 1; column < 79; ++column) {
    put(column, 0, 0xCD, 0x09);
    put(column, rows - 1, 0xCD, 0x09);
  }
  put(0, 0, 0xC9, 0x09);
  put(79, 0, 0xBB, 0x09);
  put(0, rows - 1, 0xC8, 0x09);
  put(79, rows - 1, 0xBC, 0x09);
  const std::string title = "Song menu: SONG.S3M  3:25  8 channels";
  for (std::size_t i = 0; i < title.size(); ++i) put(4 + static_cast<int>(i), 2, title[i], 0x0F);
  for (int column = 2; column < 78; ++column) put(column, 4, ' ', 0x70);
  put(2, 6, 0x10, 0x8E);                                              // blinking yellow arrow
  const std::uint8_t symbols[] = {0x0D, 0x0E, 0x01, 0x03, 'o', 'k'};  // notes, smiley, heart
  for (int i = 0; i < 6; ++i) put(4 + i, 6, symbols[i], 0x0B);
  for (int column = 10; column < 30; ++column) put(column, 8, 0x00, 0x00);
  return vga;
}

std::uint32_t Packed(const Rgba& c) {
  return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

// A colour of SGR 30-37, 90-97 or 40-47 in the model: its number 0-15 plus this.
constexpr std::int64_t kConsoleColour = 0x2000000;

// Just enough of a terminal to read back what the front end draws: cursor positioning,
// SGR colours (24-bit, 256 and 16), palette entries set and reset (OSC 4, OSC 104), clear
// screen, UTF-8 text; everything else is skipped.
class TerminalModel {
 public:
  struct Cell {
    char32_t glyph = U' ';
    std::int64_t foreground = -1;  // 0xRRGGBB, or 256-colour index + 0x1000000; -1 default
    std::int64_t background = -1;
    bool blink = false;
  };

  TerminalModel(int columns, int rows) : columns_(columns), rows_(rows) { Clear(); }

  // Applies the bytes; returns how many cells they wrote.
  int Apply(const std::string& bytes) {
    int written = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
        Control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (byte == 0x1B && i + 1 < bytes.size() &&
                 (bytes[i + 1] == ']' || bytes[i + 1] == '_')) {
        std::size_t end = i + 2;
        while (end < bytes.size() && bytes[end] != '\a' && bytes[end] != 0x1B) ++end;
        if (bytes[i + 1] == ']') Osc(bytes.substr(i + 2, end - i - 2));
        i = end + (end < bytes.size() && bytes[end] == 0x1B ? 2 : 1);
      } else if (byte < 0x20) {
        ++i;
      } else {
        char32_t glyph = byte;
        int length = 1;
        if (byte >= 0xF0) {
          glyph = byte & 0x07, length = 4;
        } else if (byte >= 0xE0) {
          glyph = byte & 0x0F, length = 3;
        } else if (byte >= 0xC0) {
          glyph = byte & 0x1F, length = 2;
        }
        for (int k = 1; k < length; ++k) glyph = (glyph << 6) | (bytes[i + k] & 0x3F);
        i += static_cast<std::size_t>(length);
        if (row_ < rows_ && column_ < columns_) {
          Cell& cell = cells_[static_cast<std::size_t>(row_ * columns_ + column_)];
          cell = {glyph, pen_.foreground, pen_.background, pen_.blink};
          ++written;
        }
        // Like the terminals that take these symbols for emoji, two columns wide.
        const int width = glyph >= 0x2600 && glyph < 0x27C0 ? 2 : 1;
        column_ = std::min(column_ + width, columns_ - 1);  // autowrap off: the last column holds
      }
    }
    return written;
  }

  const Cell& At(int column, int row) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  // A cell's colour as it looks: a palette entry the program defined, as its colour.
  std::int64_t Looks(std::int64_t colour) const {
    const auto entry = palette_.find(colour - 0x1000000);
    return colour >= 0x1000000 && entry != palette_.end() ? entry->second : colour;
  }
  std::u32string RowText(int row) const {
    std::u32string text;
    for (int column = 0; column < columns_; ++column) text += At(column, row).glyph;
    return text;
  }

 private:
  void Clear() { cells_.assign(static_cast<std::size_t>(columns_ * rows_), Cell{}); }

  // "4;index;rgb:rr/gg/bb" (pairs may repeat) and "104;index;...".
  void Osc(const std::string& text) {
    std::vector<std::string> fields{""};
    for (char c : text) {
      if (c == ';') {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    if (fields[0] == "4") {
      for (std::size_t k = 1; k + 1 < fields.size(); k += 2) {
        if (fields[k + 1].rfind("rgb:", 0) != 0) continue;
        const std::string& rgb = fields[k + 1];
        palette_[std::stoi(fields[k])] = (std::stoll(rgb.substr(4, 2), nullptr, 16) << 16) |
                                         (std::stoll(rgb.substr(7, 2), nullptr, 16) << 8) |
                                         std::stoll(rgb.substr(10, 2), nullptr, 16);
      }
    } else if (fields[0] == "104") {
      for (std::size_t k = 1; k < fields.size(); ++k) palette_.erase(std::stoi(fields[k]));
    }
  }

  void Control(const std::string& parameters, char final) {
    if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>')) return;
    std::vector<int> numbers{0};
    for (char c : parameters) {
      if (c == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (c - '0');
      }
    }
    if (final == 'H') {
      row_ = std::max(numbers[0], 1) - 1;
      column_ = std::max(numbers.size() > 1 ? numbers[1] : 1, 1) - 1;
    } else if (final == 'J' && numbers[0] == 2) {
      Clear();
    } else if (final == 'm') {
      for (std::size_t k = 0; k < numbers.size(); ++k) {
        const int n = numbers[k];
        if (n == 0) {
          pen_ = Cell{};
        } else if (n == 5) {
          pen_.blink = true;
        } else if (n == 25) {
          pen_.blink = false;
        } else if (n >= 30 && n <= 37) {
          pen_.foreground = kConsoleColour + n - 30;
        } else if (n >= 90 && n <= 97) {
          pen_.foreground = kConsoleColour + 8 + n - 90;
        } else if (n >= 40 && n <= 47) {
          pen_.background = kConsoleColour + n - 40;
        } else if ((n == 38 || n == 48) && k + 1 < numbers.size()) {
          std::int64_t colour = 0;
          if (numbers[k + 1] == 2) {
            colour = (numbers[k + 2] << 16) | (numbers[k + 3] << 8) | numbers[k + 4];
            k += 4;
          } else {
            colour = 0x1000000 + numbers[k + 2];
            k += 2;
          }
          (n == 38 ? pen_.foreground : pen_.background) = colour;
        }
      }
    }
  }

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  std::map<std::int64_t, std::int64_t> palette_;
  int column_ = 0;
  int row_ = 0;
  Cell pen_{};
};

// The test's end of a pseudo-terminal. A thread keeps reading the terminal's side, so a big
// frame never blocks the front end's write.
class Pty {
 public:
  Pty(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
  }
  ~Pty() {
    StopReading();
    close(master_);
    close(slave_);
  }

  int Slave() const { return slave_; }
  int Master() const { return master_; }

  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  void StartReading() {
    reader_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        pollfd in{master_, POLLIN, 0};
        if (poll(&in, 1, 20) <= 0) continue;
        const ssize_t count = read(master_, buffer, sizeof buffer);
        if (count <= 0) continue;
        std::lock_guard lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(count));
        arrived_.notify_all();
      }
    });
  }
  void StopReading() {
    if (!reader_.joinable()) return;
    stop_ = true;
    reader_.join();
  }

  // Everything the program side wrote so far: a marker written after it shows where it ends.
  std::string TakeOutput() {
    static const std::string kMarker = "\x1b_end-of-take\x1b\\";
    if (write(slave_, kMarker.data(), kMarker.size()) != static_cast<ssize_t>(kMarker.size())) {
      return "(marker not written)";
    }
    std::unique_lock lock(mutex_);
    // The bound only keeps a broken front end from hanging the suite.
    arrived_.wait_for(lock, std::chrono::seconds(20),
                      [&] { return received_.find(kMarker) != std::string::npos; });
    const std::size_t at = received_.find(kMarker);
    if (at == std::string::npos) return "(no marker)";
    std::string output = received_.substr(0, at);
    received_.erase(0, at + kMarker.size());
    return output;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
};

TerminalOptions InProcessOptions(int errorFd, TerminalColours colours) {
  TerminalOptions options;
  options.colours = colours;
  options.guard.handleSignals = false;  // the test process keeps its own handlers
  options.guard.errorFd = errorFd;
  return options;
}

class TerminalDrawTest : public testing::Test {
 protected:
  // A terminal a little larger than the page, so the page is centred in it.
  static constexpr int kColumns = 84;
  static constexpr int kRows = 52;

  void Open(int columns, int rows, TerminalColours colours = TerminalColours::kTrueColour) {
    pty_ = std::make_unique<Pty>(columns, rows);
    pty_->StartReading();
    model_ = std::make_unique<TerminalModel>(columns, rows);
    frontEnd_ = std::make_unique<TerminalFrontEnd>(pty_->Slave(), pty_->Slave(),
                                                   InProcessOptions(pty_->Slave(), colours));
    pty_->TakeOutput();  // the take-over itself
  }
  void TearDown() override {
    frontEnd_.reset();
    pty_.reset();
  }

  // Presents the state; returns the bytes sent and applies them to the model.
  std::string Present(const VgaText& vga, int* cellsWritten = nullptr) {
    frontEnd_->Present(vga);
    std::string output = pty_->TakeOutput();
    const int written = model_->Apply(output);
    if (cellsWritten != nullptr) *cellsWritten = written;
    return output;
  }

  // Every cell of the page as the model shows it, at the page's place in the terminal.
  void ExpectModelShows(const VgaText& vga, int columns, int rows) {
    const int left = (columns - screen::kColumns) / 2;
    const int top = (rows - vga.rows) / 2;
    int wrong = 0;
    for (int row = 0; row < vga.rows; ++row) {
      for (int column = 0; column < screen::kColumns; ++column) {
        const TerminalModel::Cell& cell = model_->At(left + column, top + row);
        const std::uint8_t attribute = vga.AttributeAt(column, row);
        const char32_t glyph =
            vga.CharacterAt(column, row) == 0 ? U' ' : Cp437ToUnicode(vga.CharacterAt(column, row));
        const bool right =
            cell.glyph == glyph &&
            model_->Looks(cell.foreground) == Packed(TextColour(vga, attribute & 0x0F)) &&
            model_->Looks(cell.background) == Packed(TextColour(vga, (attribute >> 4) & 7)) &&
            cell.blink == ((attribute & 0x80) != 0);
        if (!right && wrong++ < 5) {
          ADD_FAILURE() << "cell " << column + 1 << "," << row + 1 << " glyph "
                        << static_cast<std::uint32_t>(cell.glyph) << " fg " << std::hex
                        << cell.foreground << " bg " << cell.background;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  std::unique_ptr<Pty> pty_;
  std::unique_ptr<TerminalModel> model_;
  std::unique_ptr<TerminalFrontEnd> frontEnd_;
};

TEST_F(TerminalDrawTest, FirstFrameDrawsThePageCentredThenOnlyChangesFollow) {
  Open(kColumns, kRows);
  VgaText vga = MenuLikeState(50);
  int written = 0;
  const std::string first = Present(vga, &written);
  EXPECT_EQ(written, 4000);
  EXPECT_NE(first.find("\x1b[0;38;2;"), std::string::npos) << "24-bit colours";
  ExpectModelShows(vga, kColumns, kRows);

  EXPECT_EQ(Present(vga), "") << "an unchanged frame sends nothing";

  vga.CharacterAt(5, 2) = 'X';
  vga.AttributeAt(40, 30) = 0x1E;
  const std::string change = Present(vga, &written);
  EXPECT_EQ(written, 2);
  EXPECT_LT(change.size(), 120u);
  ExpectModelShows(vga, kColumns, kRows);
}

// Cells whose colours do not change with the palette are not sent again: the menu's
// state plus a row of white on blue, which neither a black level nor the flash touches.
TEST_F(TerminalDrawTest, PaletteChangesRedrawTheCellsWhoseColoursChanged) {
  Open(kColumns, kRows);
  VgaText vga = MenuLikeState(50);
  for (int column = 0; column < screen::kColumns; ++column) vga.AttributeAt(column, 20) = 0x1F;
  Present(vga);

  // One fade step: every entry dimmed, the cells untouched. Black stays black, so the
  // black-on-black cells stay as they are.
  for (int i = 0; i < 64; ++i) {
    vga.dac[i] = {static_cast<std::uint8_t>(vga.dac[i].red / 2),
                  static_cast<std::uint8_t>(vga.dac[i].green / 2),
                  static_cast<std::uint8_t>(vga.dac[i].blue / 2)};
  }
  ++vga.dacGeneration;
  int written = 0;
  Present(vga, &written);
  EXPECT_EQ(written, 4000 - 20);
  ExpectModelShows(vga, kColumns, kRows);

  // A flash set and reset within the frame still shows: colour 0 as the flash colour, and
  // every cell with black in it is sent again.
  vga.flashPending = true;
  vga.flashColour = {63, 0, 0};
  Present(vga, &written);
  EXPECT_EQ(written, 4000 - 80);
  EXPECT_EQ(model_->At(2 + 10, 1 + 8).background, 0xFF0000) << "a black cell lit red";
  ExpectModelShows(vga, kColumns, kRows);

  vga.flashPending = false;
  Present(vga, &written);
  EXPECT_EQ(written, 4000 - 80) << "and dark again the frame after";
  ExpectModelShows(vga, kColumns, kRows);
}

// A terminal that tells its palette may be redefined gets the 16 colours as palette entries:
// a flash or a fade step then is a few entries redefined, no cell sent. One that answers the
// device attributes first keeps the plain way.
TEST_F(TerminalDrawTest, ATerminalThatTakesPaletteEntriesGetsTheFlashAsOneEntry) {
  struct Case {
    const char* name;
    std::string answer;
    bool slots;
  };
  const Case cases[] = {
      {"xterm's answer to the entry's query", "\x1b]4;16;rgb:0000/0000/0000\x1b\\\x1b[?64;1c",
       true},
      {"the same ended by BEL", "\x1b]4;16;rgb:0000/0000/0000\a\x1b[?1;2c", true},
      {"tmux 3.3a by its version", "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c", true},
      {"an older tmux by its version", "\x1bP>|tmux 3.2a\x1b\\\x1b[?1;2c", false},
      {"an answer after the device attributes", "\x1b[?1;2c\x1b]4;16;rgb:0000/0000/0000\a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(kColumns, kRows);
    ASSERT_EQ(write(pty_->Master(), c.answer.data(), c.answer.size()),
              static_cast<ssize_t>(c.answer.size()));
    VgaText vga = MenuLikeState(50);
    // The answer is read at the next pumps; what was typed around it stays keys.
    for (int i = 0; i < 200; ++i) {
      frontEnd_->Idle(1000);
      frontEnd_->PumpEvents(vga);
    }
    EXPECT_TRUE(vga.keyboard.empty()) << "no answer taken for keys";
    int written = 0;
    const std::string first = Present(vga, &written);
    EXPECT_EQ(written, 4000);
    EXPECT_EQ(first.find("38;2;") == std::string::npos, c.slots);
    ExpectModelShows(vga, kColumns, kRows);

    vga.flashPending = true;
    vga.flashColour = {63, 0, 0};
    const std::string lit = Present(vga, &written);
    ExpectModelShows(vga, kColumns, kRows);
    vga.flashPending = false;
    Present(vga, &written);
    ExpectModelShows(vga, kColumns, kRows);
    if (c.slots) {
      EXPECT_EQ(written, 0);
      EXPECT_LT(lit.size(), 60u) << lit.size() << " bytes for a lit frame";
    }

    // Given back, the entries are the terminal's own again.
    frontEnd_.reset();
    const std::string given = pty_->TakeOutput();
    EXPECT_EQ(given.find(PaletteSlotsReset()) != std::string::npos, c.slots);
  }
}

TEST_F(TerminalDrawTest, ModeChangeRedrawsAtTheNewSize) {
  Open(kColumns, kRows);
  VgaText vga = MenuLikeState(50);
  Present(vga);
  VgaText menu = MenuLikeState(25);
  int written = 0;
  Present(menu, &written);
  EXPECT_EQ(written, 2000);
  ExpectModelShows(menu, kColumns, kRows);
  EXPECT_EQ(model_->At(2, 0).glyph, U' ') << "the old page's rows above are cleared";
}

// The program grows the player screen past 50 rows only on the rows the terminal says it has,
// and only where it is wide enough to show a page at all; such a page is drawn whole.
TEST_F(TerminalDrawTest, TellsTheRowsItHasAndDrawsATallerPageWhole) {
  struct Case {
    int columns;
    int rows;
    int rowsShowable;
  };
  for (const Case& c : {Case{80, 66, 66}, Case{120, 80, 80}, Case{80, 24, 24}, Case{79, 70, 0}}) {
    Open(c.columns, c.rows);
    EXPECT_EQ(frontEnd_->RowsShowable(), c.rowsShowable) << c.columns << "x" << c.rows;
  }
  Open(80, 66);
  VgaText tall = MenuLikeState(50);
  tall.rows = 66;
  tall.CharacterAt(0, 65) = 'Z';
  Present(tall);
  ExpectModelShows(tall, 80, 66);
}

TEST_F(TerminalDrawTest, Without24BitColourThe256ColourCubeIsUsed) {
  Open(80, 50, TerminalColours::k256);
  VgaText vga = MenuLikeState(50);
  const std::string output = Present(vga);
  EXPECT_EQ(output.find("38;2;"), std::string::npos);
  const TerminalModel::Cell& title = model_->At(4, 2);  // white on black
  EXPECT_EQ(title.foreground, 0x1000000 + 231);
  EXPECT_EQ(title.background, 0x1000000 + 16);
  EXPECT_EQ(model_->At(10, 4).background, 0x1000000 + 248) << "light grey bar";
}

TEST_F(TerminalDrawTest, TheLinuxConsoleGetsItsOwnSixteenColours) {
  Open(80, 50, TerminalColours::k16);
  VgaText vga = MenuLikeState(50);
  const std::string output = Present(vga);
  for (const char* extended : {"38;5;", "48;5;", "38;2;", "48;2;"}) {
    EXPECT_EQ(output.find(extended), std::string::npos) << extended;
  }
  const TerminalModel::Cell& title = model_->At(4, 2);  // white on black
  EXPECT_EQ(title.foreground, kConsoleColour + 15);
  EXPECT_EQ(title.background, kConsoleColour + 0);
  EXPECT_EQ(model_->At(10, 4).background, kConsoleColour + 7) << "light grey bar";
}

TEST(NearestConsoleColourTest, MapsTheVgaColoursInAnsiOrder) {
  struct Case {
    std::uint8_t red, green, blue;
    bool background;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 170, false, 4},      // VGA blue is ANSI colour 4
      {170, 0, 0, false, 1},      // and red 1
      {255, 255, 85, false, 11},  // yellow, bright
      {255, 255, 85, true, 7},    // a background has no bright colours: the nearest dark one
      {85, 85, 255, true, 4},     // light blue behind text: blue
      {40, 40, 40, false, 0},     // a fade's dim colour
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestConsoleColour(c.red, c.green, c.blue, c.background), c.expected)
        << int{c.red} << "," << int{c.green} << "," << int{c.blue} << " " << c.background;
  }
}

TEST(ColoursFromEnvironmentTest, FollowsColortermThenTerm) {
  struct Case {
    const char* colorterm;
    const char* term;
    TerminalColours expected;
  };
  const Case cases[] = {
      {"truecolor", "xterm-256color", TerminalColours::kTrueColour},
      {"24bit", "linux", TerminalColours::kTrueColour},  // said outright: believed
      {nullptr, "linux", TerminalColours::k16},
      {nullptr, "linux-16color", TerminalColours::k16},
      {nullptr, "xterm-256color", TerminalColours::k256},
      {nullptr, nullptr, TerminalColours::k256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColoursFromEnvironment(c.colorterm, c.term), c.expected)
        << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-");
  }
}

TEST(NearestXtermColourTest, PicksCubeOrGreyRamp) {
  struct Case {
    std::uint8_t red, green, blue;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 0, 16},   {255, 255, 255, 231}, {170, 170, 170, 248}, {85, 85, 85, 240},
      {0, 0, 170, 19}, {255, 85, 85, 203},   {170, 85, 0, 130},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestXtermColour(c.red, c.green, c.blue), c.expected)
        << int{c.red} << "," << int{c.green} << "," << int{c.blue};
  }
}

TEST_F(TerminalDrawTest, TooSmallATerminalShowsTheNoticeUntilItFits) {
  Open(80, 24);
  VgaText menu = MenuLikeState(25);
  int written = 0;
  const std::string output = Present(menu, &written);
  EXPECT_NE(output.find("\x1b[8;25;80t"), std::string::npos) << "asks the terminal to grow";
  const std::u32string notice = U"Orvesta needs a terminal of 80x25; this one is 80x24.";
  EXPECT_EQ(model_->RowText(0).substr(0, notice.size()), notice);
  const std::u32string wayOut = U"Resize it to 80x50 or larger, or run orvesta --window.";
  EXPECT_EQ(model_->RowText(1).substr(0, wayOut.size()), wayOut) << "how to get the room";
  EXPECT_EQ(model_->RowText(2), std::u32string(80, U' ')) << "nothing of the page";
  EXPECT_EQ(Present(menu), "") << "the notice is not sent again";

  VgaText player = MenuLikeState(50);
  Present(player);
  EXPECT_EQ(model_->RowText(0).substr(0, 36), U"Orvesta needs a terminal of 80x50; t");

  pty_->Resize(80, 50);
  model_ = std::make_unique<TerminalModel>(80, 50);
  Present(player, &written);
  EXPECT_EQ(written, 4000) << "drawn in full once it fits";
  ExpectModelShows(player, 80, 50);
}

TEST_F(TerminalDrawTest, KeysAndCtrlCArriveThroughTheTerminal) {
  Open(80, 50);
  const std::string typed =
      "\x1b[A"
      "q\xc3\xa9"
      "\x1bOP"
      "\r"
      "\x03";
  ASSERT_EQ(write(pty_->Master(), typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  VgaText vga = MenuLikeState(50);
  for (int i = 0; i < 5000 && !(vga.breakRequested && vga.keyboard.size() >= 5); ++i) {
    frontEnd_->Idle(1000);
    frontEnd_->PumpEvents(vga);
  }
  ASSERT_EQ(vga.keyboard.size(), 5u);
  EXPECT_EQ(vga.keyboard[0].character, 0);
  EXPECT_EQ(vga.keyboard[0].scanCode, screen::scan::kUp);
  EXPECT_EQ(vga.keyboard[1].character, 'q');
  EXPECT_EQ(vga.keyboard[2].character, 0x82);
  EXPECT_EQ(vga.keyboard[3].scanCode, screen::scan::kF1);
  EXPECT_EQ(vga.keyboard[4].character, 13);
  EXPECT_TRUE(vga.breakRequested);
}

// Input that can bring no more keys ends the program as a hang-up would, also when SIGHUP is
// ignored (a nohup start): a terminal that went away, and input at its end.
TEST(TerminalInputEndTest, InputThatEndedAsksForTheEndAsAHangUp) {
  for (const bool pseudoTerminal : {true, false}) {
    SCOPED_TRACE(pseudoTerminal ? "the terminal went away" : "end of input");
    int input = -1, other = -1;
    if (pseudoTerminal) {
      ASSERT_EQ(openpty(&other, &input, nullptr, nullptr, nullptr), 0);
    } else {
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      input = ends[0];
      other = ends[1];
    }
    const int output = open("/dev/null", O_WRONLY);
    auto frontEnd = std::make_unique<TerminalFrontEnd>(
        input, output, InProcessOptions(output, TerminalColours::kTrueColour));
    VgaText vga = MenuLikeState(25);
    frontEnd->PumpEvents(vga);
    EXPECT_FALSE(vga.breakRequested) << "nothing has ended yet";
    close(other);
    frontEnd->PumpEvents(vga);
    EXPECT_TRUE(vga.breakRequested);
    EXPECT_EQ(vga.endSignal, SIGHUP);
    frontEnd.reset();
    close(input);
    close(output);
  }
}

// --- The terminal given back: each way out in a child process on its own terminal. ---

struct Ending {
  const char* name;
  std::function<void(TerminalFrontEnd*, VgaText&)> end;  // does not return
  int signal;                                            // 0: a normal exit with code 0
  bool printsConsoleLine;
};

void PrintTo(const Ending& ending, std::ostream* os) {
  *os << ending.name;
}

struct ChildRun {
  int status = 0;
  std::string output;
};

using EndChild = std::function<void(TerminalFrontEnd*, VgaText&)>;

// Runs the front end in a child process on the pty: one frame of the 50-row screen, the
// farewell line kept, then `end`, which does not return.
// Keys come from `inputFd` (-1: the pty itself).
ChildRun RunChild(Pty& pty, const EndChild& end, const std::function<void()>& whileStopped = {},
                  int inputFd = -1, const std::function<void()>& beforeTakeOver = {}) {
  const pid_t child = fork();
  if (child == 0) {
    if (beforeTakeOver) beforeTakeOver();
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // the crash cases leave no core files behind
    TerminalOptions options;
    options.guard.errorFd = pty.Slave();
    auto* frontEnd =
        new TerminalFrontEnd(inputFd < 0 ? pty.Slave() : inputFd, pty.Slave(), options);
    VgaText vga = MenuLikeState(50);
    frontEnd->Present(vga);
    frontEnd->EmitConsoleLine("Thanks for listening Orvesta...", false);
    end(frontEnd, vga);
    _exit(99);
  }
  ChildRun run;
  char buffer[4096];
  bool ended = false;
  for (int round = 0; round < 2000; ++round) {
    pollfd in{pty.Master(), POLLIN, 0};
    if (poll(&in, 1, ended ? 0 : 10) > 0) {
      const ssize_t count = read(pty.Master(), buffer, sizeof buffer);
      if (count > 0) run.output.append(buffer, static_cast<std::size_t>(count));
      continue;
    }
    if (ended) break;
    ended = waitpid(child, &run.status, WNOHANG | WUNTRACED) == child;
    if (ended && WIFSTOPPED(run.status)) {
      if (whileStopped) whileStopped();
      kill(child, SIGCONT);
      ended = false;
    }
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &run.status, 0);
    ADD_FAILURE() << "the child did not end";
  }
  return run;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class TerminalRestoreTest : public testing::TestWithParam<Ending> {};

TEST_P(TerminalRestoreTest, ModesAndMainScreenComeBack) {
  const Ending& ending = GetParam();
  Pty pty(80, 50);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.Slave(), &before), 0);
  ASSERT_NE(before.c_lflag & ICANON, 0u) << "a fresh terminal is in canonical mode";

  const ChildRun run = RunChild(pty, ending.end);

  if (ending.signal == 0) {
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
  } else {
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), ending.signal) << "ends as the signal would have ended it";
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pty.Slave(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);

  const std::size_t mainScreen = run.output.rfind("\x1b[?1049l");
  ASSERT_NE(mainScreen, std::string::npos) << "the alternate screen was left";
  EXPECT_NE(run.output.rfind("\x1b[?25h", mainScreen), std::string::npos) << "cursor shown";
  EXPECT_NE(run.output.rfind("\x1b[?7h", mainScreen), std::string::npos) << "autowrap back";
  EXPECT_GT(mainScreen, run.output.find("\x1b[?1049h")) << "after the frame, not before";
  if (ending.printsConsoleLine) {
    // The pty's output processing is back on, so the line end arrives as CR LF.
    EXPECT_EQ(run.output.substr(mainScreen + 8), "Thanks for listening Orvesta...\r\n");
  } else {
    EXPECT_TRUE(EndsWith(run.output, "\x1b[?1049l"));
  }
}

// The signal twice, the first one not yet taken: the program no longer listens.
EndChild RaisedTwice(int signal) {
  return [signal](TerminalFrontEnd*, VgaText&) {
    raise(signal);
    raise(signal);
  };
}

const Ending kEndings[] = {
    {"Destructor",
     [](TerminalFrontEnd* frontEnd, VgaText&) {
       delete frontEnd;
       _exit(0);
     },
     0, true},
    {"ExitWithoutDestructor", [](TerminalFrontEnd*, VgaText&) { std::exit(0); }, 0, true},
    {"SigtermTakenAsEnd",
     [](TerminalFrontEnd* frontEnd, VgaText& vga) {
       raise(SIGTERM);
       frontEnd->PumpEvents(vga);
       // Still running, asked to end: the program stops its sound and ends itself.
       const int code = vga.breakRequested && vga.endSignal == SIGTERM ? 0 : 3;
       delete frontEnd;
       _exit(code);
     },
     0, true},
    {"SecondSigtermNobodyTook", RaisedTwice(SIGTERM), SIGTERM, false},
    {"SecondSighupNobodyTook", RaisedTwice(SIGHUP), SIGHUP, false},
    {"Sigsegv", [](TerminalFrontEnd*, VgaText&) { raise(SIGSEGV); }, SIGSEGV, false},
    {"Abort", [](TerminalFrontEnd*, VgaText&) { std::abort(); }, SIGABRT, false},
    {"SecondSigintNobodyTook", RaisedTwice(SIGINT), SIGINT, false},
    {"SigintTakenAsBreak",
     [](TerminalFrontEnd* frontEnd, VgaText& vga) {
       raise(SIGINT);
       frontEnd->PumpEvents(vga);
       // Still running, with the break key noted: the program ends itself.
       const int code = vga.breakRequested ? 0 : 3;
       delete frontEnd;
       _exit(code);
     },
     0, true},
};

TEST(TerminalSizeRequestTest, OriginalSizeIsAskedBackOnlyWhenTheTerminalHadGrown) {
  for (const bool terminalGrew : {true, false}) {
    SCOPED_TRACE(terminalGrew ? "the terminal grew" : "the terminal stayed small");
    Pty pty(80, 24);
    const ChildRun run = RunChild(pty, [&](TerminalFrontEnd* frontEnd, VgaText&) {
      if (terminalGrew) pty.Resize(80, 50);  // as xterm does when asked
      delete frontEnd;
      _exit(0);
    });
    const std::size_t request = run.output.find("\x1b[8;50;80t");
    ASSERT_NE(request, std::string::npos);
    const std::size_t askedBack = run.output.find("\x1b[8;24;80t", request);
    EXPECT_EQ(askedBack != std::string::npos, terminalGrew);
    if (terminalGrew) {
      EXPECT_LT(askedBack, run.output.rfind("\x1b[?1049l"));
    }
  }
}

bool IsRaw(int fd) {
  termios modes{};
  return tcgetattr(fd, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

// The size is asked again only when SIGWINCH says it changed, so that signal must get through
// on the program's own terminal.
TEST(TerminalSizeRequestTest, AResizeOfTheControllingTerminalIsSeenAtTheNextFrame) {
  Pty pty(80, 50);
  const ChildRun run = RunChild(
      pty,
      [&](TerminalFrontEnd* frontEnd, VgaText& vga) {
        winsize smaller{};
        smaller.ws_col = 80;
        smaller.ws_row = 24;
        ioctl(pty.Slave(), TIOCSWINSZ, &smaller);  // the kernel sends us SIGWINCH
        frontEnd->Present(vga);
        delete frontEnd;
        _exit(0);
      },
      {}, -1,
      [&] {
        setsid();
        ioctl(pty.Slave(), TIOCSCTTY, 0);
      });
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  EXPECT_NE(run.output.find("this one is 80x24"), std::string::npos);
}

TEST(TerminalStopTest, AStopFromOutsideGivesTheTerminalBackUntilWeContinue) {
  Pty pty(80, 50);
  bool rawWhileStopped = true;
  const ChildRun run = RunChild(
      pty,
      [&](TerminalFrontEnd* frontEnd, VgaText& vga) {
        raise(SIGTSTP);  // stopped here until the parent continues us
        frontEnd->PumpEvents(vga);
        const bool retaken = IsRaw(pty.Slave());
        delete frontEnd;
        _exit(retaken ? 0 : 3);
      },
      [&] { rawWhileStopped = IsRaw(pty.Slave()); });
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << "raw again once continued";
  EXPECT_FALSE(rawWhileStopped) << "the shell gets a usable terminal while we are stopped";
  const std::size_t left = run.output.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(run.output.find("\x1b[?1049h", left), std::string::npos) << "the screen taken again";
}

TEST(TerminalStopTest, ContinuedAfterTheShellChangedTheModesTakesThemAgain) {
  Pty pty(80, 50);
  const ChildRun run = RunChild(pty, [&](TerminalFrontEnd* frontEnd, VgaText& vga) {
    termios cooked{};
    tcgetattr(pty.Slave(), &cooked);
    cooked.c_lflag |= ICANON | ECHO | ISIG;  // what a shell puts back while we are stopped
    tcsetattr(pty.Slave(), TCSANOW, &cooked);
    raise(SIGCONT);
    frontEnd->PumpEvents(vga);
    const bool retaken = IsRaw(pty.Slave());
    delete frontEnd;
    _exit(retaken ? 0 : 3);
  });
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

// Standard input closed and replaced under a running program (here by the null device, whose
// end of input asks for the end as a hang-up): the modes still go back to the terminal.
TEST(TerminalInputEndTest, ModesComeBackAfterStandardInputWasLost) {
  Pty pty(80, 50);
  const int input = dup(pty.Slave());
  ASSERT_GE(input, 0);
  const ChildRun run = RunChild(
      pty,
      [input](TerminalFrontEnd* frontEnd, VgaText& vga) {
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, input);
        frontEnd->PumpEvents(vga);
        const int code = vga.endSignal == SIGHUP ? 0 : 3;
        delete frontEnd;
        _exit(code);
      },
      {}, input);
  close(input);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << "the lost input asked for the end";
  EXPECT_FALSE(IsRaw(pty.Slave()));
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TerminalRestoreTest, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace orvesta::frontend
