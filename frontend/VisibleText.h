#pragma once
// Text from outside the program (file names, arguments, paths, environment values, module
// texts) on its way to a terminal or standard error. A terminal acts on control bytes instead
// of showing them: a file name holding an escape sequence could retitle the terminal, clear
// it or fill its clipboard. Every such byte is shown instead.

#include <string>
#include <string_view>

namespace orvesta::frontend {

// The text with every byte a terminal could act on written as a backslash and three octal
// digits ("\033" for Esc): the C0 controls and DEL, both bytes of a C1 control in UTF-8
// (U+0080 to U+009F), and every byte that is not part of valid UTF-8 (a terminal in an 8-bit
// mode reads 9Bh as a control sequence). A backslash is doubled, so no shown escape can be
// faked. Valid UTF-8 letters pass as they are.
std::string VisibleText(std::string_view text);

}  // namespace orvesta::frontend
