#include "tools/modinfo/JsonLine.h"

#include <cstdio>

namespace orvesta::tools {

namespace {

// The length of the well-formed UTF-8 character at the start of `text`, or 0 when it is not
// one (a stray continuation byte, a cut-off, overlong or surrogate form, beyond U+10FFFF).
std::size_t Utf8CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return 1;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || lead == 0xC0 || lead == 0xC1 || text.size() < length) return 0;
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte & 0x3F);
  }
  const char32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendEscape(std::string& out, unsigned int code) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", code);
  out += escape;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const char c = text[0];
    const auto byte = static_cast<unsigned char>(c);
    std::size_t length = 1;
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
          AppendEscape(out, byte);
        } else if (byte < 0x80) {
          out += c;
        } else if ((length = Utf8CharacterLength(text)) == 2 && byte == 0xC2 &&
                   static_cast<unsigned char>(text[1]) <= 0x9F) {
          // A C1 control (U+0080 to U+009F): valid in JSON as it is, but a terminal showing
          // the line would act on it.
          AppendEscape(out, static_cast<unsigned char>(text[1]));
        } else if (length != 0) {
          out.append(text.substr(0, length));
        } else {
          // Not UTF-8 (a file name in another encoding): the byte as the lone surrogate
          // U+DC00 + byte, as file-system names are carried through Unicode elsewhere
          // ("surrogateescape"). No UTF-8 text holds a surrogate, so every name has a string
          // of its own, and the bytes come back from it (Python's os.fsencode does it).
          AppendEscape(out, 0xDC00u + byte);
          length = 1;
        }
    }
    text.remove_prefix(length);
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

JsonLine& JsonLine::Add(std::string_view key, const std::vector<std::string>& texts) {
  Key(key);
  fields_ += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) fields_ += ',';
    fields_ += JsonString(texts[i]);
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
