#pragma once
// What a VGA card and its BIOS hold for the text modes the disk uses: text memory, cursor,
// attribute registers, DAC, the BIOS screen-size bytes, the console window, the keyboard
// buffer and the break flag. Plain state: the text layer changes it, front ends only read it
// (and feed keys and the break flag in).

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace orvesta::screen {

inline constexpr int kColumns = 80;
inline constexpr std::size_t kTextMemoryBytes = 32 * 1024;
inline constexpr std::size_t kRowBytes = kColumns * 2;  // (character, attribute) per cell
inline constexpr std::size_t kTextMemoryCells = kTextMemoryBytes / 2;
// The rows text memory holds: more than any mode shows, the bound of every row loop.
inline constexpr int kTextMemoryRows = static_cast<int>(kTextMemoryBytes / kRowBytes);

struct DacColour {
  std::uint8_t red = 0;  // 6-bit intensities, 0..63
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const DacColour&, const DacColour&) = default;
};

// One key press as the BIOS buffers it. A key without a character (arrows, function keys)
// has character 0 and is read as 0 and then its scan code.
struct Key {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// PC scan codes of the keys the disk reacts to.
namespace scan {
inline constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
inline constexpr std::uint8_t kHome = 71, kEnd = 79, kPageUp = 73, kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82, kDelete = 83;
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
// With Shift, Ctrl or Alt held the function keys have codes of their own, 10 apart.
inline constexpr std::uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
inline constexpr std::uint8_t kEsc = 1, kEnter = 28, kBackspace = 14, kTab = 15;

// The code of function key `number` (1..10) with the modifiers held. As the PC keyboard
// handler did, Alt counts before Ctrl and Ctrl before Shift when several are held.
constexpr std::uint8_t FunctionKey(int number, bool shift, bool ctrl, bool alt) {
  const int first = alt ? kAltF1 : ctrl ? kCtrlF1 : shift ? kShiftF1 : kF1;
  return static_cast<std::uint8_t>(first + number - 1);
}
}  // namespace scan

// The characters of the keys that have one, as ReadKeyChar returns them.
namespace ascii {
inline constexpr std::uint8_t kEnter = 13, kEsc = 27;
}  // namespace ascii

struct VgaText {
  // A fresh state is the screen an ordinary DOS session leaves: mode 3 with its defaults and
  // all of text memory blank (spaces, light grey on black).
  VgaText();

  // Colour text memory at B800h: cells of (character, attribute), 80 per row.
  std::array<std::uint8_t, kTextMemoryBytes> textMemory{};
  int rows = 25;        // rows of the current mode: 25 (8x16 font) or 50 (8x8 font)
  int fontHeight = 16;  // pixel height of a character cell: 16 or 8

  // Hardware cursor on page 0, 0-based, and its shape (bit 5 of the start byte = off).
  int cursorColumn = 0;
  int cursorRow = 0;
  std::uint8_t cursorStart = 0x0D;
  std::uint8_t cursorEnd = 0x0E;

  // Attribute controller palette registers and the 256-entry DAC.
  std::array<std::uint8_t, 16> attributeRegisters{};
  std::array<DacColour, 256> dac{};
  // Bumped on every DAC write, so a front end can tell that all cells need redrawing.
  std::uint64_t dacGeneration = 0;
  // Colour 0 as it was last written within the current frame, when it was written to a
  // non-black colour: a flash that is set and reset within one frame still shows.
  bool flashPending = false;
  DacColour flashColour{};

  // BIOS data area: rows on screen minus one (0040:0084h) and columns (0040:004Ah).
  std::uint8_t biosRowsMinusOne = 24;
  std::uint8_t biosColumns = 80;
  std::uint8_t biosMode = 3;

  // The console window used by text output, 0-based inclusive; the whole screen found at start.
  int windowTop = 0;
  int windowBottom = 24;

  std::deque<Key> keyboard;
  bool scanCodePending = false;  // the 0 of an extended key was read; its scan code is next
  std::uint8_t pendingScanCode = 0;

  bool breakRequested = false;  // Ctrl-C, Ctrl-Break, the window's close button
  // Set with breakRequested when the end is asked for from outside rather than by the break
  // key: SIGTERM, or SIGHUP (also for a terminal that went away). 0 for the break key.
  int endSignal = 0;

  std::uint8_t& CharacterAt(int column, int row) {  // 0-based
    return textMemory[CellOffset(column, row)];
  }
  std::uint8_t& AttributeAt(int column, int row) { return textMemory[CellOffset(column, row) + 1]; }
  std::uint8_t CharacterAt(int column, int row) const {
    return textMemory[CellOffset(column, row)];
  }
  std::uint8_t AttributeAt(int column, int row) const {
    return textMemory[CellOffset(column, row) + 1];
  }
  static constexpr std::size_t CellOffset(int column, int row) {
    return (static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column)) * 2 %
           kTextMemoryBytes;
  }
};

// A blank cell as a mode set leaves it: a space, light grey on black (0720h).
inline constexpr std::uint8_t kBlankCharacter = 0x20;
inline constexpr std::uint8_t kBlankAttribute = 0x07;

// Loads the power-on state of BIOS mode 3: default attribute registers and DAC, cursor shape
// and position, 25 rows with the 8x16 font, the BIOS screen-size bytes. Text memory, the
// console window, the keyboard and the break flag are left alone.
void ResetToMode3Defaults(VgaText& vga);

// The 256 colours a VGA BIOS loads into the DAC for mode 3.
const std::array<DacColour, 256>& DefaultDac();

}  // namespace orvesta::screen
