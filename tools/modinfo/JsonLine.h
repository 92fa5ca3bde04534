#pragma once
// One JSON object on one line, built field by field. The module facts and the per-tick status
// records both print through this, so every line the tool writes is escaped the same way.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvesta::tools {

class JsonLine {
 public:
  // Quotes, backslashes and control characters are escaped, and so is every byte that is not
  // part of well-formed UTF-8 (as \udcXX, the lone surrogate U+DC00 + byte, so that two
  // different byte strings never give the same JSON string).
  JsonLine& Add(std::string_view key, std::string_view text);
  JsonLine& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
  JsonLine& Add(std::string_view key, std::int64_t number);
  JsonLine& Add(std::string_view key, int number) { return Add(key, std::int64_t{number}); }
  JsonLine& Add(std::string_view key, bool value);
  JsonLine& Add(std::string_view key, const std::vector<int>& numbers);
  JsonLine& Add(std::string_view key, const std::vector<std::string>& texts);
  // A field whose value is already JSON (an object or array built by another JsonLine).
  JsonLine& AddRaw(std::string_view key, std::string_view json);

  // The object, without a line end.
  std::string Text() const { return "{" + fields_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string fields_;
};

// A JSON string literal, quotes included, escaped as JsonLine::Add escapes text.
std::string JsonString(std::string_view text);

}  // namespace orvesta::tools
