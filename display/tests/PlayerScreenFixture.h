#pragma once
// The player screen as the drawing finds it during playback: the 50-row mode with the real
// PlayerScreen image painted, on the headless front end. Cells are read back as short strings
// so an expectation looks like the screen: the dark-grey dot glyph reads as '_', the lit bar
// square as '#', and colours read as one hexadecimal digit per cell ('?' for a cell whose
// background is not black).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/PlayerScreenFields.h"
#include "frontend/Headless.h"
#include "screen/Clock.h"
#include "screen/CrunchedScreen.h"
#include "screen/TextLayer.h"
#include "screen/VgaText.h"

namespace orvesta::display {

class PlayerScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::ResetToMode3Defaults(vga);
    text.SetTextMode50();
    screen::PaintCrunchedScreen(vga, screen::PlayerScreen);
    image = vga.textMemory;
    // A colour nothing draws with, so a field written without choosing its colour shows.
    text.SetTextColour(5);
  }

  // 1-based (column, row), as the screen positions are given.
  std::string Cells(int column, int row, int count) const {
    std::string cells;
    for (int i = 0; i < count; ++i) {
      const std::uint8_t c = vga.CharacterAt(column - 1 + i, row - 1);
      cells += c == 0xFA ? '_' : c == 0xFE ? '#' : static_cast<char>(c);
    }
    return cells;
  }
  std::string Colours(int column, int row, int count) const {
    std::string colours;
    for (int i = 0; i < count; ++i) {
      const std::uint8_t attribute = vga.AttributeAt(column - 1 + i, row - 1);
      colours += attribute > 0x0F ? '?' : "0123456789ABCDEF"[attribute];
    }
    return colours;
  }
  std::uint8_t TextColour() const { return text.TextAttribute(); }

  // The cells of a field, or from the first field to the last on the first's row, with `before`
  // and `after` more to take in the image's brackets and separators.
  std::string CellsOf(const ScreenField& first, const ScreenField& last, int before = 0,
                      int after = -1) const {
    return Cells(first.column - before, first.row, SpanWidth(first, last, before, after));
  }
  std::string CellsOf(const ScreenField& place, int before = 0, int after = -1) const {
    return CellsOf(place, place, before, after);
  }
  std::string ColoursOf(const ScreenField& first, const ScreenField& last, int before = 0,
                        int after = -1) const {
    return Colours(first.column - before, first.row, SpanWidth(first, last, before, after));
  }
  std::string ColoursOf(const ScreenField& place, int before = 0, int after = -1) const {
    return ColoursOf(place, place, before, after);
  }

  // Cells (1-based "column,row") whose character or attribute differs from the painted image.
  std::vector<std::string> ChangedCells() const {
    std::vector<std::string> changed;
    for (int row = 0; row < 50; ++row) {
      for (int column = 0; column < 80; ++column) {
        const std::size_t at = screen::VgaText::CellOffset(column, row);
        if (vga.textMemory[at] != image[at] || vga.textMemory[at + 1] != image[at + 1]) {
          changed.push_back(std::to_string(column + 1) + "," + std::to_string(row + 1));
        }
      }
    }
    return changed;
  }

  // `after` left out is as many as `before`.
  static int SpanWidth(const ScreenField& first, const ScreenField& last, int before, int after) {
    return before + (last.column + last.width - first.column) + (after < 0 ? before : after);
  }

  screen::VgaText vga;
  frontend::HeadlessFrontEnd frontEnd;
  screen::ManualClock clock;
  screen::TextLayer text{vga, frontEnd, clock};
  decltype(screen::VgaText::textMemory) image{};
};

}  // namespace orvesta::display
