#include "tools/modinfo/JsonLine.h"

#include <cstdio>

namespace orvesta::tools {

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

void JsonLine::Key(std::string_view key) {
  if (!fields_.empty()) fields_ += ',';
  fields_ += JsonString(key);
  fields_ += ':';
}

JsonLine& JsonLine::Add(std::string_view key, std::string_view text) {
  Key(key);
  fields_ += JsonString(text);
  return *this;
}

JsonLine& JsonLine::Add(std::string_view key, std::int64_t number) {
  Key(key);
  fields_ += std::to_string(number);
  return *this;
}

JsonLine& JsonLine::Add(std::string_view key, bool value) {
  Key(key);
  fields_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::Add(std::string_view key, const std::vector<int>& numbers) {
  Key(key);
  fields_ += '[';
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i != 0) fields_ += ',';
    fields_ += std::to_string(numbers[i]);
  }
  fields_ += ']';
  return *this;
}

JsonLine& JsonLine::AddRaw(std::string_view key, std::string_view json) {
  Key(key);
  fields_ += json;
  return *this;
}

}  // namespace orvesta::tools
