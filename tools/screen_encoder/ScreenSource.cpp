/*
 * Parses the character and colour layers of a screen image into one grid of cells, collecting
 * messages as it goes. SplitRows cuts each layer into rows, and both row counts must be right
 * before any row is read. ReadCharacterRow and ReadColourRow then fill different fields of the
 * same cells. The grid is fit for use only when the error list is empty.
 */
#include "tools/screen_encoder/ScreenSource.h"

#include <cstdio>
#include <optional>

#include "frontend/Cp437.h"

namespace orvesta::tools {
namespace {

// The two vectors run in parallel. The rows are views into the caller's text, which must outlive
// the layer.
struct Layer {
  std::vector<std::string_view> rows;
  std::vector<int> lineNumbers;  // of each row in its file, for messages
};

// Splits off the leading comment lines and returns the rows that follow. A final line end is
// optional; empty lines after the art are ignored so an editor's extra newline does no harm.
Layer SplitRows(std::string_view text) {
  Layer layer;
  bool inHeader = true;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Comment lines count too, so messages give the line an editor shows.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only leading '#' lines are comments. The first other line, even an empty one, ends the
    // header, and a later '#' is part of the art.
    if (inHeader && line.starts_with('#')) continue;
    inHeader = false;
    layer.rows.push_back(line);
    layer.lineNumbers.push_back(lineNumber);
  }
  while (!layer.rows.empty() && layer.rows.back().empty()) {
    layer.rows.pop_back();
    layer.lineNumbers.pop_back();
  }
  return layer;
}

// Next UTF-8 code point of `text` at `pos`; nullopt on a malformed sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
  // pos must be inside the text. It moves past each byte taken, also when the sequence turns out
  // to be malformed.
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t value = 0;
  // The lead byte gives the number of bytes to follow and the top bits of the value. For E2 96 B2
  // the value grows from 2 to 96h and then to 25B2h.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[pos++]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

std::string Where(std::string_view name, int line, int column) {
  return std::string(name) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

bool CheckRowCount(const Layer& layer, int rows, std::string_view name,
                   std::vector<std::string>& errors) {
  if (static_cast<int>(layer.rows.size()) == rows) return true;
  errors.push_back(std::string(name) + ": " + std::to_string(layer.rows.size()) +
                   " rows, the image has " + std::to_string(rows));
  return false;
}

void ReadCharacterRow(std::string_view row, int line, std::string_view name, SourceCell* cells,
                      std::vector<std::string>& errors) {
  std::size_t pos = 0;
  int column = 0;
  while (pos < row.size()) {
    const std::optional<char32_t> code = NextCodePoint(row, pos);
    // Counts characters, not bytes, and before the checks, so columns in messages start at 1.
    ++column;
    if (!code) {
      errors.push_back(Where(name, line, column) + "not UTF-8");
      // After a broken sequence the character boundaries are uncertain, so the rest of the row is
      // skipped, including the width check.
      return;
    }
    // Control characters are written as the glyphs they show (U+25B2 for 1Eh ...), so a stray
    // tab cannot slip into the art unseen.
    const int character = *code < 0x20 ? -1 : frontend::UnicodeToCp437(*code);
    // An unknown glyph does not stop the row, so one pass can report several. Characters past
    // column 80 are counted but not stored, as they would land in the next row's cells or beyond
    // the grid.
    if (character < 0) {
      char unicode[16];
      std::snprintf(unicode, sizeof unicode, "U+%04lX", static_cast<unsigned long>(*code));
      errors.push_back(Where(name, line, column) + "no code-page-437 character for " + unicode);
    } else if (column <= kImageColumns) {
      cells[column - 1].character = static_cast<std::uint8_t>(character);
    }
  }
  if (column != kImageColumns) {
    errors.push_back(Where(name, line, 1) + std::to_string(column) + " characters, not 80");
  }
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Not -1, which already means a cell that keeps the colour before it.
  return -2;
}

void ReadColourRow(std::string_view row, int line, std::string_view name, SourceCell* cells,
                   std::vector<std::string>& errors) {
  // Trailing spaces carry meaning here, so an editor that strips them makes the row too short.
  // Returning at once also keeps the loop below inside the row.
  if (row.size() != kImageColumns) {
    errors.push_back(Where(name, line, 1) + std::to_string(row.size()) + " colours, not 80");
    return;
  }
  for (int column = 0; column < kImageColumns; ++column) {
    const char c = row[static_cast<std::size_t>(column)];
    const int colour = c == ' ' ? -1 : HexDigitValue(c);
    if (colour == -2) {
      errors.push_back(Where(name, line, column + 1) + "'" + std::string(1, c) +
                       "' is not a colour digit");
    }
    cells[column].colour = colour;
  }
}

}  // namespace

ReadResult ReadScreenSource(std::string_view characterLayer, std::string_view colourLayer, int rows,
                            std::string_view characterName, std::string_view colourName) {
  ReadResult result;
  result.source.rows = rows;
  // Cells start as spaces that inherit their colour. rows must not be negative, since the
  // conversion would turn it into a huge size.
  result.source.cells.resize(static_cast<std::size_t>(rows) * kImageColumns);
  const Layer characters = SplitRows(characterLayer);
  const Layer colours = SplitRows(colourLayer);
  // The loop below indexes both layers by row, so a wrong count ends the reading here. If the
  // character layer fails, the colour layer's count is not checked.
  if (!CheckRowCount(characters, rows, characterName, result.errors) ||
      !CheckRowCount(colours, rows, colourName, result.errors)) {
    return result;
  }
  for (int r = 0; r < rows; ++r) {
    SourceCell* rowCells = &result.source.cells[static_cast<std::size_t>(r) * kImageColumns];
    const auto index = static_cast<std::size_t>(r);
    ReadCharacterRow(characters.rows[index], characters.lineNumbers[index], characterName, rowCells,
                     result.errors);
    ReadColourRow(colours.rows[index], colours.lineNumbers[index], colourName, rowCells,
                  result.errors);
  }
  return result;
}

}  // namespace orvesta::tools
