#pragma once
// UTF-8 for what leaves the emulated display: console lines and terminal output.

#include <string>
#include <string_view>

namespace orvesta::frontend {

// Appends the UTF-8 encoding of one Unicode character.
void AppendUtf8(std::string& out, char32_t character);

// Code-page-437 text as UTF-8, character 0 as a space.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace orvesta::frontend
