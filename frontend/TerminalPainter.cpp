/*
 * Turns a page of VGA text memory into escape sequences appended to the caller's string, sending
 * only what differs from the last frame. Paint picks an ink for each of the 16 colours, as a
 * palette slot, an RGB value, or an index into the 256 or 16 terminal colours, then compares cells
 * and inks with the remembered ones. PaintCell sends what is left through MoveTo and SetPen, which
 * skip what the terminal already has. The remembered state holds only if the appended bytes reach
 * the terminal completely and in order. A terminal too small for the page gets a notice instead.
 */
#include "frontend/TerminalPainter.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "frontend/Cp437.h"
#include "frontend/Renderer.h"
#include "frontend/Utf8.h"

namespace orvesta::frontend {
namespace {

constexpr std::string_view kBeginFrame = "\x1b[?2026h";  // synchronised output: no tearing
constexpr std::string_view kEndFrame = "\x1b[?2026l";
// The attributes are reset before the erase because many terminals fill erased cells with the
// current background colour.
constexpr std::string_view kClear = "\x1b[0m\x1b[2J";
constexpr int kPlayerRows = 50;  // the player screen, the taller of the two

// Twelve bytes hold the longest 32-bit int, "-2147483648" with 11 characters, so the conversion
// cannot run out of room.
void AppendNumber(std::string& out, int value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// Gives 0xRRGGBB, so (170, 85, 0) becomes 0xAA5500. Paint, DefineSlots and AppendColour take the
// value apart by the same shifts.
std::uint32_t Packed(const Rgba& colour) {
  return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
}

int Square(int value) {
  return value * value;
}

}  // namespace

// Picks the smallest squared RGB distance; on a tie the lower index stays. The table is in the
// terminal's order (1 is red, 4 is blue), not the VGA's, so AppendColour can add the index to its
// base code. Backgrounds search the first 8 entries only: white is 15 as text but 7 as a
// background, at distance 3 * 85 * 85 = 21675.
int NearestConsoleColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                         bool isBackground) {
  struct Rgb {
    int red, green, blue;
  };
  static constexpr Rgb kConsole[16] = {
      {0, 0, 0},     {170, 0, 0},    {0, 170, 0},    {170, 85, 0},
      {0, 0, 170},   {170, 0, 170},  {0, 170, 170},  {170, 170, 170},
      {85, 85, 85},  {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
      {85, 85, 255}, {255, 85, 255}, {85, 255, 255}, {255, 255, 255},
  };
  const int count = isBackground ? 8 : 16;
  int best = 0;
  int bestDistance = 0;
  for (int i = 0; i < count; ++i) {
    const int distance = Square(kConsole[i].red - red) + Square(kConsole[i].green - green) +
                         Square(kConsole[i].blue - blue);
    if (i == 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

std::string TerminalSizeNotice(int rowsNeeded, TerminalSize actual) {
  // The way out names the player's size, so the menu's room is not followed by the same
  // notice once a song starts.
  return "Orvesta needs a terminal of " + std::to_string(screen::kColumns) + "x" +
         std::to_string(rowsNeeded) + "; this one is " + std::to_string(actual.columns) + "x" +
         std::to_string(actual.rows) + ".\nResize it to " + std::to_string(screen::kColumns) + "x" +
         std::to_string(kPlayerRows) + " or larger, or run orvesta --window.";
}

// Tries the 6x6x6 colour cube (16 to 231) and the grey ramp (232 to 255) and takes the closer. The
// first 16 entries are left out, since users often set them to colours of their own. (170, 85, 0)
// has the cube levels 3, 1, 0 and gives 16 + 108 + 6 = 130; (85, 85, 85) is closer to grey level
// 88 and gives 240.
int NearestXtermColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const auto nearestLevel = [](int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      if (std::abs(kLevels[i] - value) < std::abs(kLevels[best] - value)) best = i;
    }
    return best;
  };
  const int r = nearestLevel(red);
  const int g = nearestLevel(green);
  const int b = nearestLevel(blue);
  const int cubeDistance =
      Square(kLevels[r] - red) + Square(kLevels[g] - green) + Square(kLevels[b] - blue);

  // The grey ramp runs 8, 18, ..., 238.
  const int average = (red + green + blue) / 3;
  // Subtracting 3 makes the division round to the nearest step: an average of 12 gives step 0
  // (level 8), 13 gives step 1 (level 18). White would give 25 and is held at 23.
  const int grey = std::clamp((average - 3) / 10, 0, 23);
  const int greyLevel = 8 + 10 * grey;
  const int greyDistance =
      Square(greyLevel - red) + Square(greyLevel - green) + Square(greyLevel - blue);

  if (greyDistance < cubeDistance) return 232 + grey;
  return 16 + 36 * r + 6 * g + b;
}

// Names each slot, because OSC 104 without numbers resets the whole palette. The view points into
// a static string built on the first call, so it stays valid afterwards. Each slot adds its digits
// and a semicolon to 7 fixed bytes; TerminalGuard::GiveBackPaletteSlots takes at most 63.
std::string_view PaletteSlotsReset() {
  static const std::string reset = [] {
    std::string sequence = "\x1b]104";
    for (int slot = kPaletteSlotBase; slot < kPaletteSlotBase + kPaletteSlots; ++slot) {
      sequence += ';';
      AppendNumber(sequence, slot);
    }
    return sequence + "\x1b\\";
  }();
  return reset;
}

// From here on an ink is a slot number, whatever colours_ says, so inks sent earlier cannot be
// compared with new ones.
void TerminalPainter::UsePaletteSlots() {
  paletteSlots_ = true;
  Invalidate();
}

void TerminalPainter::Paint(const screen::VgaText& vga, TerminalSize size, std::string& out) {
  // The row count sizes shownCells_ and bounds the reads from text memory, so it is kept within
  // what that memory holds.
  const int rows = std::clamp(vga.rows, 1, screen::kTextMemoryRows);
  if (size.columns < screen::kColumns || size.rows < rows) {
    PaintNotice(vga, size, out);
    return;
  }

  // The caller's string may already hold other bytes; an empty frame is cut back to this point
  // only.
  const std::size_t frameStart = out.size();
  out += kBeginFrame;
  // Nothing is assumed about the cursor or colours left by earlier output: the first cell painted
  // in a frame sends its position and a full set of attributes.
  pen_ = Pen{};
  cursorColumn_ = -1;

  const bool layoutChanged = shown_ != Shown::kPage || size != shownSize_ || rows != shownRows_;
  if (layoutChanged) {
    out += kClear;
    // The page is centred; of 3 spare columns, 1 goes to the left and 2 to the right.
    left_ = (size.columns - screen::kColumns) / 2;
    top_ = (size.rows - rows) / 2;
    shownCells_.assign(static_cast<std::size_t>(rows) * screen::kColumns, Cell{});
  }
  shown_ = Shown::kPage;
  shownSize_ = size;
  shownRows_ = rows;

  std::array<std::uint32_t, 16> rgb{};
  Inks foregroundInks{};
  Inks backgroundInks{};
  for (int colour = 0; colour < 16; ++colour) {
    rgb[colour] = Packed(TextColour(vga, colour));
    const auto red = static_cast<std::uint8_t>(rgb[colour] >> 16);
    const auto green = static_cast<std::uint8_t>(rgb[colour] >> 8);
    const auto blue = static_cast<std::uint8_t>(rgb[colour]);
    // Slot inks do not depend on the colour's value, so a palette fade leaves them equal and costs
    // only new slot definitions, not a repaint. This relies on the terminal recolouring cells
    // already drawn.
    if (paletteSlots_) {
      foregroundInks[colour] = static_cast<Ink>(kPaletteSlotBase + colour);
    } else if (colours_ == TerminalColours::kTrueColour) {
      foregroundInks[colour] = rgb[colour];
    } else if (colours_ == TerminalColours::k256) {
      foregroundInks[colour] = static_cast<Ink>(NearestXtermColour(red, green, blue));
    } else {
      foregroundInks[colour] = static_cast<Ink>(NearestConsoleColour(red, green, blue, false));
      backgroundInks[colour] = static_cast<Ink>(NearestConsoleColour(red, green, blue, true));
      // Only this mode needs separate background inks, since its backgrounds have 8 colours.
      continue;
    }
    backgroundInks[colour] = foregroundInks[colour];
  }
  // Slots are defined before any cell that uses them is sent.
  if (paletteSlots_) DefineSlots(rgb, out);
  // A cell looks different when its character or attribute changed, or when one of its two
  // colours is now sent as something else. Bit c of the masks: colour c changed.
  unsigned foregroundChanged = 0;
  unsigned backgroundChanged = 0;
  for (int colour = 0; colour < 16; ++colour) {
    // Inks are compared, not RGB values: with 256 or 16 colours, a fade step too small to reach
    // another ink repaints nothing.
    if (foregroundInks[colour] != shownForegroundInks_[colour]) foregroundChanged |= 1U << colour;
    // Bit 7 of the attribute blinks: a background has 8 colours.
    if (colour < 8 && backgroundInks[colour] != shownBackgroundInks_[colour]) {
      backgroundChanged |= 1U << colour;
    }
  }
  shownForegroundInks_ = foregroundInks;
  shownBackgroundInks_ = backgroundInks;
  const bool everyCell = layoutChanged;
  const bool someColourChanged = (foregroundChanged | backgroundChanged) != 0;

  // The shown cells are kept in the page's own layout, so an unchanged row (nearly all of
  // them, on a pass) is passed over with one comparison.
  static_assert(sizeof(Cell) == 2, "a cell as the text memory holds it");
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* page = vga.textMemory.data() + screen::VgaText::CellOffset(0, row);
    Cell* shownRow = shownCells_.data() + static_cast<std::size_t>(row) * screen::kColumns;
    if (!everyCell && !someColourChanged && std::memcmp(page, shownRow, screen::kRowBytes) == 0) {
      continue;
    }
    for (int column = 0; column < screen::kColumns; ++column) {
      const Cell cell{page[column * 2], page[column * 2 + 1]};
      // If only colour 4 got a new ink, the foreground mask is 0x10: a cell with attribute 0x14 is
      // painted again, while an unchanged 0x1F is left alone.
      const bool looksAlike = cell == shownRow[column] &&
                              (foregroundChanged & (1U << (cell.attribute & 0x0F))) == 0 &&
                              (backgroundChanged & (1U << ((cell.attribute >> 4) & 7))) == 0;
      if (!everyCell && looksAlike) continue;
      PaintCell(vga, foregroundInks, backgroundInks, column, row, out);
      shownRow[column] = cell;
    }
  }

  if (out.size() == frameStart + kBeginFrame.size()) {
    out.resize(frameStart);  // nothing changed: send nothing at all
  } else {
    out += kEndFrame;
  }
}

// Sends only the slots whose colour changed, or all 16 while slotsKnown_ is false. The colour
// 0xAA5500 goes out as "rgb:aa/55/00".
void TerminalPainter::DefineSlots(const std::array<std::uint32_t, 16>& rgb, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int colour = 0; colour < 16; ++colour) {
    if (slotsKnown_ && slotRgb_[colour] == rgb[colour]) continue;
    out += "\x1b]4;";
    AppendNumber(out, kPaletteSlotBase + colour);
    out += ";rgb:";
    for (int shift = 16; shift >= 0; shift -= 8) {
      const unsigned level = (rgb[colour] >> shift) & 0xFFU;
      out += kHex[level >> 4];
      out += kHex[level & 0x0F];
      if (shift != 0) out += '/';
    }
    out += "\x1b\\";
  }
  slotRgb_ = rgb;
  slotsKnown_ = true;
}

// Draws the notice once for each size and row count. Marking it as shown makes the next page count
// as a layout change, so Paint clears the notice and draws every cell.
void TerminalPainter::PaintNotice(const screen::VgaText& vga, TerminalSize size, std::string& out) {
  const int rows = std::clamp(vga.rows, 1, screen::kTextMemoryRows);
  if (shown_ == Shown::kNotice && shownSize_ == size && shownRows_ == rows) return;
  shown_ = Shown::kNotice;
  shownSize_ = size;
  shownRows_ = rows;
  out += kClear;
  const std::string notice = TerminalSizeNotice(rows, size);
  std::size_t start = 0;
  for (int line = 0; line < size.rows && start <= notice.size(); ++line) {
    // Without a further line break the end is the text's length, so start then moves one past it
    // and the loop stops.
    const std::size_t end = std::min(notice.find('\n', start), notice.size());
    std::string text = notice.substr(start, end - start);
    // Autowrap is off: a line longer than the terminal would pile up in its last column.
    if (size.columns > 0 && text.size() > static_cast<std::size_t>(size.columns)) {
      text.resize(static_cast<std::size_t>(size.columns));
    }
    out += "\x1b[";
    AppendNumber(out, line + 1);
    out += "H";
    out += text;
    start = end + 1;
  }
}

void TerminalPainter::PaintCell(const screen::VgaText& vga, const Inks& foregroundInks,
                                const Inks& backgroundInks, int column, int row, std::string& out) {
  // Right after its left neighbour was painted the cursor is usually here already and nothing is
  // sent; after skipped cells a move goes out.
  MoveTo(left_ + column, top_ + row, out);
  const std::uint8_t attribute = vga.AttributeAt(column, row);
  // Bit 7 is blink, as the VGA text modes have it by default, so the background has 8 colours.
  SetPen(foregroundInks[attribute & 0x0F], backgroundInks[(attribute >> 4) & 7],
         (attribute & 0x80) != 0, out);
  char32_t glyph = Cp437ToUnicode(vga.CharacterAt(column, row));
  if (glyph < 0x20) glyph = U' ';  // character 0 is a blank cell, never a control code
  AppendUtf8(out, glyph);
  ++cursorColumn_;
  // At the last column the terminal cursor stays put (autowrap is off); better not guess.
  // Some terminals draw the symbols of U+2600-U+27BF (the smileys, card suits and notes of
  // the code page) as two-column emoji; placing the next cell anew keeps the row aligned.
  if (cursorColumn_ >= shownSize_.columns || (glyph >= 0x2600 && glyph < 0x27C0)) {
    cursorColumn_ = -1;
  }
}

// Terminal positions count from 1, ours from 0. A cursorColumn_ of -1 matches no real column and
// so forces a move.
void TerminalPainter::MoveTo(int column, int row, std::string& out) {
  if (column == cursorColumn_ && row == cursorRow_) return;
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, column + 1);
  out += 'H';
  cursorColumn_ = column;
  cursorRow_ = row;
}

// Sends only the attributes that differ. With 16 colours, the first cell of a frame in ink 15 on 1
// gives "0;97;41"; a following one in ink 7 on 1 gives just "37".
void TerminalPainter::SetPen(Ink foreground, Ink background, bool blink, std::string& out) {
  if (pen_.known && pen_.foreground == foreground && pen_.background == background &&
      pen_.blink == blink) {
    return;
  }
  out += "\x1b[";
  bool first = true;
  const auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (!pen_.known) {
    out += '0';
    first = false;
  }
  if (!pen_.known || pen_.foreground != foreground) {
    separate();
    AppendColour(false, foreground, out);
  }
  if (!pen_.known || pen_.background != background) {
    separate();
    AppendColour(true, background, out);
  }
  // After the reset code blink is already off, so an unknown pen needs a code only to turn it on.
  if (pen_.known ? pen_.blink != blink : blink) {
    separate();
    out += blink ? "5" : "25";
  }
  out += 'm';
  pen_ = Pen{true, foreground, background, blink};
}

void TerminalPainter::AppendColour(bool isBackground, Ink ink, std::string& out) const {
  // Text inks 8 to 15 use the bright codes 90 to 97. Background inks are below 8 here, as
  // NearestConsoleColour limits them.
  if (!paletteSlots_ && colours_ == TerminalColours::k16) {
    const int colour = static_cast<int>(ink);
    AppendNumber(out, isBackground ? 40 + colour : colour < 8 ? 30 + colour : 90 + colour - 8);
    return;
  }
  out += isBackground ? "48;" : "38;";
  if (paletteSlots_ || colours_ == TerminalColours::k256) {
    out += "5;";
    AppendNumber(out, static_cast<int>(ink));
    return;
  }
  out += "2;";
  AppendNumber(out, static_cast<int>((ink >> 16) & 0xFF));
  out += ';';
  AppendNumber(out, static_cast<int>((ink >> 8) & 0xFF));
  out += ';';
  AppendNumber(out, static_cast<int>(ink & 0xFF));
}

}  // namespace orvesta::frontend
