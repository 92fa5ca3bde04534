#pragma once
// The readable source of a screen image: a character layer and a parallel colour layer, both
// 80 columns wide, as kept in screen/images/. Reading checks every row, so a slip in the art
// stops the build with the line and column at fault.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvesta::tools {

inline constexpr int kImageColumns = 80;

struct SourceCell {
  std::uint8_t character = ' ';  // code page 437
  int colour = -1;               // foreground 0-15; -1 keeps the colour of the cell before
};

struct ScreenSource {
  int rows = 0;
  std::vector<SourceCell> cells;  // rows * 80, row by row
};

struct ReadResult {
  ScreenSource source;
  std::vector<std::string> errors;  // "name:line:column: what", empty when the source is good
};

// Each layer: comment lines starting with '#' first, then exactly `rows` rows of 80 cells.
// Characters are UTF-8 text showing the code-page-437 glyphs; colours are hex digits 0-F, or a
// space for "as the cell before".
ReadResult ReadScreenSource(std::string_view characterLayer, std::string_view colourLayer, int rows,
                            std::string_view characterName = "characters",
                            std::string_view colourName = "colours");

}  // namespace orvesta::tools
