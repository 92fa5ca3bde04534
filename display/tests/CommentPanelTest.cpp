/*
 * Draws six-line windows of a made-up comment and checks the text, the colours and that nothing
 * outside the comment field changes. Comment builds the numbered lines, DrawCommentLines shows
 * them from an offset, and Shown turns a stored line into the cells expected for it.
 */
#include <string>
#include <vector>

#include "display/CommentPanel.h"
#include "display/tests/PlayerScreenFixture.h"

namespace orvesta::display {
namespace {

using CommentPanelTest = PlayerScreenFixture;

// Line n of a made-up comment, 38 characters, with a run of blanks inside.
std::string CommentLine(int n) {
  // The closing 'z' lands in the field's last cell, so a line cut short by one would be noticed.
  std::string line = "Line " + std::to_string(n) + ":  a  b";
  line.resize(38, ' ');
  line[37] = 'z';
  return line;
}

std::vector<std::string> Comment(int lineCount) {
  std::vector<std::string> lines;
  for (int n = 1; n <= lineCount; ++n) lines.push_back(CommentLine(n));
  return lines;
}

// Blanks are drawn as filler dots, which the fixture reads back as underscores.
std::string Shown(const std::string& line) {
  std::string cells = line;
  for (char& c : cells) c = c == ' ' ? '_' : c;
  return cells;
}

TEST_F(CommentPanelTest, ShowsTheSixLinesFromTheOffset) {
  struct Case {
    int lineCount;
    int offset;
    int firstShown;
  };
  const Case cases[] = {{6, 0, 1}, {11, 0, 1}, {11, 3, 4}, {11, 5, 6}, {10, 4, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lineCount << " lines at offset " << c.offset);
    const std::vector<std::string> lines = Comment(c.lineCount);
    // Starts from a colour the panel does not use, so the white found afterwards must come from
    // the drawing.
    text.SetTextColour(5);
    DrawCommentLines(text, lines, c.offset);
    for (int j = 0; j < 6; ++j) {
      const std::string& line = lines[static_cast<std::size_t>(c.firstShown - 1 + j)];
      ScreenField lineField = field::kComment;
      lineField.row += j;
      EXPECT_EQ(CellsOf(lineField, 1), "(" + Shown(line) + ")") << "row " << lineField.row;
      std::string colours;
      for (char ch : line) colours += ch == ' ' ? '8' : 'F';
      EXPECT_EQ(ColoursOf(lineField), colours) << "row " << lineField.row;
    }
    EXPECT_EQ(TextColour(), 0x0F);
  }
}

TEST_F(CommentPanelTest, WritesOnlyTheField) {
  DrawCommentLines(text, Comment(11), 2);
  for (const std::string& cell : ChangedCells()) {
    const auto comma = cell.find(',');
    const int column = std::stoi(cell.substr(0, comma));
    const int row = std::stoi(cell.substr(comma + 1));
    const ScreenField& lines = field::kComment;
    EXPECT_TRUE(column >= lines.column && column < lines.column + lines.width && row >= lines.row &&
                row < lines.row + kCommentVisibleLines)
        << cell;
  }
}

}  // namespace
}  // namespace orvesta::display
