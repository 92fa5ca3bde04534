/*
 * Packs a grid of screen cells into a byte stream of colour codes, runs and literals, and can
 * print such a stream as a C++ array. EncodeCrunched carries one current colour through EncodeRow
 * from row to row, so the rows must be encoded from top to bottom. EncodeRow finds stretches of
 * equal cells, and EmitRun chooses the bytes for each stretch.
 */
#include "tools/screen_encoder/Encoder.h"

#include <algorithm>
#include <cstdio>

namespace orvesta::tools {
namespace {

constexpr std::uint8_t kNextLine = 0x18;
constexpr std::uint8_t kSpaceRun = 0x19;
constexpr std::uint8_t kCharacterRun = 0x1A;
constexpr std::uint8_t kBlackBackground = 0x10;
constexpr int kStartColour = 1;  // blue: the colour of the frame the images begin with
// The count byte holds the length less one, so 255 stands for 256.
constexpr int kLongestRun = 256;

// Emits `length` copies of one character in whatever form is shortest.
void EmitRun(std::vector<std::uint8_t>& out, std::uint8_t character, int length) {
  // A length of 300 goes out as 256 and then 44, with count bytes 255 and 43.
  while (length > 0) {
    const int part = std::min(length, kLongestRun);
    length -= part;
    const auto count = static_cast<std::uint8_t>(part - 1);
    // This test has to come before the literal branch, or a short run of such characters would be
    // written as control codes.
    if (character < 0x20) {
      out.insert(out.end(), {kCharacterRun, count, character});
    } else if (character == ' ' && part >= 2) {
      // Two bytes already match two literal spaces, so this form serves from two up; a single
      // space is written as a literal.
      out.insert(out.end(), {kSpaceRun, count});
    } else if (part <= 3) {  // a character run costs three bytes
      out.insert(out.end(), static_cast<std::size_t>(part), character);
    } else {
      out.insert(out.end(), {kCharacterRun, count, character});
    }
  }
}

void EncodeRow(std::vector<std::uint8_t>& out, const SourceCell* cells, int& colour) {
  int column = 0;
  while (column < kImageColumns) {
    // A negative colour takes the one in force, which may come from the row above.
    const int cellColour = cells[column].colour < 0 ? colour : cells[column].colour;
    const std::uint8_t character = cells[column].character;
    int length = 1;
    // An inheriting cell joins the run, so ten cells of colour 5 followed by 24 inheriting ones
    // form one run of 34.
    while (column + length < kImageColumns && cells[column + length].character == character &&
           (cells[column + length].colour < 0 || cells[column + length].colour == cellColour)) {
      ++length;
    }
    if (cellColour != colour) {
      out.push_back(static_cast<std::uint8_t>(cellColour));
      colour = cellColour;
    }
    EmitRun(out, character, length);
    column += length;
  }
  out.push_back(kNextLine);
}

}  // namespace

std::vector<std::uint8_t> EncodeCrunched(const ScreenSource& source) {
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(kStartColour), kBlackBackground};
  // Must match the colour byte just written, or a first cell in that colour would get no code and
  // be painted wrongly.
  int colour = kStartColour;
  for (int row = 0; row < source.rows; ++row) {
    EncodeRow(out, &source.cells[static_cast<std::size_t>(row) * kImageColumns], colour);
  }
  return out;
}

// The name goes into the text as it stands and must be a valid C++ identifier. The bytes must not
// be empty, as the array takes its size from them.
std::string ImageDefinition(std::string_view name, std::string_view origin,
                            const std::vector<std::uint8_t>& bytes) {
  std::string text = "// Made by orvesta-screen-encoder from " + std::string(origin) +
                     " at build time: edit those files, not this one.\n"
                     "#include <cstdint>\n\n"
                     "#include \"screen/CrunchedScreen.h\"\n\n"
                     "namespace orvesta::screen {\nnamespace {\n\n"
                     "constexpr std::uint8_t kBytes[" +
                     std::to_string(bytes.size()) + "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X,", bytes[i]);
    text += (i % 16 == 0) ? "\n    " : " ";
    text += hex;
  }
  text += "\n};\n\n}  // namespace\n\nconst CrunchedScreen " + std::string(name) +
          "{kBytes};\n\n}  // namespace orvesta::screen\n";
  return text;
}

}  // namespace orvesta::tools
