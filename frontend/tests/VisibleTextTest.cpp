// Outside text made safe for a terminal: what a terminal would act on is shown, everything a
// terminal shows passes as it is.

#include <gtest/gtest.h>

#include <string>

#include "frontend/VisibleText.h"

namespace orvesta::frontend {
namespace {

// Runs a table of texts through VisibleText and compares each result with the expected one. A byte
// to be shown becomes a backslash and three octal digits, so 0x1B turns into \033, and a backslash
// itself is doubled so that typed digits cannot pass for such an escape. Bytes that form no valid
// UTF-8 are shown one by one.
TEST(VisibleTextTest, BytesATerminalWouldActOnAreShown) {
  struct Case {
    const char* what;
    // A std::string so that a case can hold a NUL, given with its length of 4.
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain name", "song.s3m", "song.s3m"},
      {"UTF-8 letters", "K\xC3\xA4lte \xE2\x99\xAA \xF0\x9F\x8E\xB5",
       "K\xC3\xA4lte \xE2\x99\xAA \xF0\x9F\x8E\xB5"},
      {"retitling OSC", "\x1b]0;owned\x07.s3m", "\\033]0;owned\\007.s3m"},
      {"clearing CSI", "a\x1b[2Jb", "a\\033[2Jb"},
      {"clipboard OSC 52", "\x1b]52;c;aGk=\x1b\\", "\\033]52;c;aGk=\\033\\\\"},
      {"line end and tab", "a\nb\tc\r", "a\\012b\\011c\\015"},
      {"DEL and NUL", std::string("x\x7f\0y", 4), "x\\177\\000y"},
      {"C1 CSI in UTF-8", "a\xC2\x9B[2Jb", "a\\302\\233[2Jb"},
      {"first letter past the C1 range", "\xC2\xA0", "\xC2\xA0"},
      {"8-bit CSI, not UTF-8", "a\x9b[2J", "a\\233[2J"},
      {"Latin-1 letter", "caf\xE9", "caf\\351"},
      {"overlong slash", "\xC0\xAF", "\\300\\257"},
      {"cut at the end", "ok\xE2\x99", "ok\\342\\231"},
      {"surrogate", "\xED\xA0\x80", "\\355\\240\\200"},
      {"a backslash cannot fake an escape", "a\\033b", "a\\\\033b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleText(c.text), c.shown) << c.what;
  }
}

}  // namespace
}  // namespace orvesta::frontend
