#include "frontend/TerminalInput.h"

#include <charconv>

#include "frontend/Cp437.h"

namespace orvesta::frontend {
namespace {

constexpr std::uint8_t kEscByte = 0x1B;
constexpr std::uint8_t kCtrlC = 0x03;
// Enough for "1;5" and friends; anything longer is no key we know.
constexpr std::size_t kMaxParameterBytes = 16;
// Enough for the answers asked for ("4;16;rgb:ffff/ffff/ffff", ">|tmux 3.3a"); a longer
// control string is consumed and dropped.
constexpr std::size_t kMaxStringBytes = 48;
constexpr std::uint8_t kBel = 0x07;

TerminalInputEvent Extended(std::uint8_t scanCode) {
  return {screen::Key{0, scanCode}, false};
}
TerminalInputEvent Character(std::uint8_t character, std::uint8_t scanCode = 0) {
  return {screen::Key{character, scanCode}, false};
}

// Final bytes shared by CSI and SS3 forms (xterm, VT220 in application mode, rxvt's
// lower-case modified arrows). Zero when the byte names no key.
std::uint8_t ScanCodeForFinal(std::uint8_t final) {
  switch (final) {
    case 'A':
    case 'a':
      return screen::scan::kUp;
    case 'B':
    case 'b':
      return screen::scan::kDown;
    case 'C':
    case 'c':
      return screen::scan::kRight;
    case 'D':
    case 'd':
      return screen::scan::kLeft;
    case 'H':
      return screen::scan::kHome;
    case 'F':
      return screen::scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<std::uint8_t>(screen::scan::kF1 + (final - 'P'));
    default:
      return 0;
  }
}

// The number before "~" in the VT220 editing and function key forms.
std::uint8_t ScanCodeForTildeNumber(int number) {
  switch (number) {
    case 1:
    case 7:
      return screen::scan::kHome;
    case 2:
      return screen::scan::kInsert;
    case 3:
      return screen::scan::kDelete;
    case 4:
    case 8:
      return screen::scan::kEnd;
    case 5:
      return screen::scan::kPageUp;
    case 6:
      return screen::scan::kPageDown;
    default:
      break;
  }
  // F1-F5 are 11-15, then the numbering skips 16: F6-F10 are 17-21.
  if (number >= 11 && number <= 15)
    return static_cast<std::uint8_t>(screen::scan::kF1 + number - 11);
  if (number >= 17 && number <= 21)
    return static_cast<std::uint8_t>(screen::scan::kF1 + number - 12);
  return 0;
}

// A function key's code with the modifiers of xterm's parameter: 1 plus Shift 1, Alt 2, Ctrl 4
// (Meta 8 is taken for Alt). Other keys keep their codes, as they did on the PC for Shift.
std::uint8_t WithModifiers(std::uint8_t scanCode, int modifier) {
  const int number = scanCode - screen::scan::kF1 + 1;
  if (number < 1 || number > 10 || modifier < 2) return scanCode;
  const int held = modifier - 1;
  return screen::scan::FunctionKey(number, (held & 1) != 0, (held & 4) != 0, (held & 10) != 0);
}

// The number after the first ';' of the parameters (xterm's modifier), or 0.
int SecondParameter(const std::string& parameters) {
  const std::size_t semicolon = parameters.find(';');
  if (semicolon == std::string::npos) return 0;
  int value = 0;
  std::from_chars(parameters.data() + semicolon + 1, parameters.data() + parameters.size(), value);
  return value;
}

bool IsParameterOrIntermediate(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool IsFinal(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// "tmux 3.3a" and later; tmux before 3.3 does not answer XTVERSION at all.
bool IsTmuxWithPalette(std::string_view version) {
  constexpr std::string_view kName = "tmux ";
  if (version.substr(0, kName.size()) != kName) return false;
  version.remove_prefix(kName.size());
  int major = 0;
  int minor = 0;
  const char* end = version.data() + version.size();
  const auto majorRead = std::from_chars(version.data(), end, major);
  if (majorRead.ec != std::errc{} || majorRead.ptr == end || *majorRead.ptr != '.') {
    // "tmux next-3.4" and the like: a build from the source, newer than any release.
    return version.substr(0, 5) == "next-";
  }
  std::from_chars(majorRead.ptr + 1, end, minor);
  return major > 3 || (major == 3 && minor >= 3);
}

}  // namespace

std::vector<TerminalInputEvent> TerminalInputDecoder::Feed(std::string_view bytes,
                                                           TerminalTime now) {
  std::vector<TerminalInputEvent> events = Expire(now);
  feedTime_ = now;
  for (char c : bytes) Consume(static_cast<std::uint8_t>(c), events);
  return events;
}

std::vector<TerminalInputEvent> TerminalInputDecoder::Expire(TerminalTime now) {
  std::vector<TerminalInputEvent> events;
  if (state_ == State::kGround || now - sequenceStart_ < kSequenceTimeout) return events;
  if (state_ == State::kEscape) events.push_back(Character(27, screen::scan::kEsc));
  Reset();
  return events;
}

std::optional<TerminalTime> TerminalInputDecoder::Deadline() const {
  if (state_ == State::kGround) return std::nullopt;
  return sequenceStart_ + kSequenceTimeout;
}

// A sequence's clock starts with its first byte.
void TerminalInputDecoder::StartSequence(State state) {
  state_ = state;
  sequenceStart_ = feedTime_;
}

void TerminalInputDecoder::Reset() {
  state_ = State::kGround;
  parameters_.clear();
  overlong_ = false;
}

void TerminalInputDecoder::Consume(std::uint8_t byte, std::vector<TerminalInputEvent>& events) {
  switch (state_) {
    case State::kGround:
      return ConsumeGround(byte, events);
    case State::kEscape:
      return ConsumeEscape(byte, events);
    case State::kCsi:
      return ConsumeCsi(byte, events);
    case State::kLinuxFunction:
      return ConsumeLinuxFunction(byte, events);
    case State::kSs3:
      return ConsumeSs3(byte, events);
    case State::kUtf8:
      return ConsumeUtf8(byte, events);
    case State::kString:
    case State::kStringEscape:
      return ConsumeString(byte, events);
  }
}

void TerminalInputDecoder::ConsumeGround(std::uint8_t byte,
                                         std::vector<TerminalInputEvent>& events) {
  if (byte == kEscByte) {
    StartSequence(State::kEscape);
  } else if (byte == kCtrlC) {
    events.push_back({screen::Key{}, true});
  } else if (byte == '\r' || byte == '\n') {
    events.push_back(Character(13, screen::scan::kEnter));
  } else if (byte == 0x7F || byte == 0x08) {
    events.push_back(Character(8, screen::scan::kBackspace));
  } else if (byte == '\t') {
    events.push_back(Character(9, screen::scan::kTab));
  } else if (byte == 0) {
    // Ctrl-Space: a zero would be read as the first half of an extended key.
  } else if (byte < 0x80) {
    events.push_back(Character(byte));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    // Lead byte of a UTF-8 sequence; C0, C1 and F5-FF never start a valid one.
    continuationBytes_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    codePoint_ = byte & (0x3F >> continuationBytes_);
    minimumCodePoint_ = continuationBytes_ == 3 ? 0x10000 : continuationBytes_ == 2 ? 0x800 : 0x80;
    StartSequence(State::kUtf8);
  }
  // Stray continuation bytes and invalid lead bytes are dropped.
}

void TerminalInputDecoder::ConsumeEscape(std::uint8_t byte,
                                         std::vector<TerminalInputEvent>& events) {
  if (byte == '[') {
    state_ = State::kCsi;
  } else if (byte == 'O') {
    state_ = State::kSs3;
  } else if (byte == ']' || byte == 'P') {
    // A terminal's answer in a control string (OSC or DCS), up to BEL or ST. Alt-] and Alt-P
    // typed are lost with it, as any Alt key is.
    stringKind_ = static_cast<char>(byte);
    state_ = State::kString;
  } else if (byte == kEscByte) {
    // Esc pressed twice: the first is a key, the second may start a sequence.
    events.push_back(Character(27, screen::scan::kEsc));
    StartSequence(State::kEscape);
  } else if (byte < 0x20) {
    events.push_back(Character(27, screen::scan::kEsc));
    Reset();
    ConsumeGround(byte, events);
  } else {
    // Alt with a key, or some sequence we do not know: dropped whole.
    Reset();
  }
}

void TerminalInputDecoder::ConsumeCsi(std::uint8_t byte, std::vector<TerminalInputEvent>& events) {
  if (parameters_.empty() && !overlong_ && byte == '[') {
    state_ = State::kLinuxFunction;
  } else if (IsParameterOrIntermediate(byte)) {
    if (parameters_.size() < kMaxParameterBytes) {
      parameters_.push_back(static_cast<char>(byte));
    } else {
      overlong_ = true;
    }
  } else if (IsFinal(byte)) {
    if (!overlong_) FinishCsi(byte, events);
    Reset();
  } else {
    // A control byte cannot be part of a key's sequence: the broken sequence is dropped and
    // the byte taken as what it is.
    Reset();
    ConsumeGround(byte, events);
  }
}

void TerminalInputDecoder::FinishCsi(std::uint8_t final, std::vector<TerminalInputEvent>& events) {
  // Private forms (CSI ? ..., CSI < ..., CSI > ...) are terminal reports, not keys.
  if (!parameters_.empty() && parameters_.front() >= 0x3C) {
    if (parameters_.front() == '?' && final == 'c') {
      events.push_back({screen::Key{}, false, TerminalReport::kDeviceAttributes});
    }
    return;
  }
  int first = 0;
  const char* begin = parameters_.data();
  const char* end = begin + parameters_.size();
  std::from_chars(begin, end, first);
  // The modifiers after ';' change only the function keys: Ctrl-Up is Up.
  int modifier = SecondParameter(parameters_);

  std::uint8_t scanCode = 0;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    // VT220 form; rxvt marks Ctrl, Shift and both with ^, $ and @ instead of ~.
    scanCode = ScanCodeForTildeNumber(first);
    if (final == '^') modifier = 1 + 4;
    if (final == '@') modifier = 1 + 4 + 1;
  } else if (final == 'Z') {
    scanCode = screen::scan::kTab;  // Shift-Tab, as the PC keyboard reports it
  } else {
    scanCode = ScanCodeForFinal(final);
  }
  scanCode = WithModifiers(scanCode, modifier);
  if (scanCode != 0) events.push_back(Extended(scanCode));
}

void TerminalInputDecoder::ConsumeLinuxFunction(std::uint8_t byte,
                                                std::vector<TerminalInputEvent>& events) {
  // The Linux console sends F1-F5 as ESC [ [ A to ESC [ [ E.
  if (byte >= 'A' && byte <= 'E') {
    events.push_back(Extended(static_cast<std::uint8_t>(screen::scan::kF1 + (byte - 'A'))));
  }
  Reset();
  if (byte < 0x20) ConsumeGround(byte, events);
}

void TerminalInputDecoder::ConsumeSs3(std::uint8_t byte, std::vector<TerminalInputEvent>& events) {
  if (IsParameterOrIntermediate(byte)) {
    // Some terminals put a modifier digit here (ESC O 5 A); it counts as CSI's does.
    if (parameters_.size() < kMaxParameterBytes) parameters_.push_back(static_cast<char>(byte));
    return;
  }
  if (byte == 'M') {
    events.push_back(Character(13, screen::scan::kEnter));  // keypad Enter
  } else if (IsFinal(byte)) {
    if (const std::uint8_t scanCode = ScanCodeForFinal(byte); scanCode != 0) {
      int modifier = 0;
      std::from_chars(parameters_.data(), parameters_.data() + parameters_.size(), modifier);
      events.push_back(Extended(WithModifiers(scanCode, modifier)));
    }
  }
  Reset();
  if (byte < 0x20) ConsumeGround(byte, events);
}

void TerminalInputDecoder::ConsumeUtf8(std::uint8_t byte, std::vector<TerminalInputEvent>& events) {
  if ((byte & 0xC0) != 0x80) {
    // The character broke off: drop it and take the byte afresh.
    Reset();
    ConsumeGround(byte, events);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--continuationBytes_ > 0) return;
  Reset();
  const bool valid = codePoint_ >= minimumCodePoint_ && codePoint_ <= 0x10FFFF &&
                     !(codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
  if (!valid) return;
  const int cp437 = UnicodeToCp437(codePoint_);
  // Characters code page 437 lacks are dropped; so is a mapping to 0, which would read as
  // the first half of an extended key.
  if (cp437 > 0 && cp437 <= 0xFF) events.push_back(Character(static_cast<std::uint8_t>(cp437)));
}

void TerminalInputDecoder::ConsumeString(std::uint8_t byte,
                                         std::vector<TerminalInputEvent>& events) {
  if (state_ == State::kStringEscape) {
    // ESC \ ends the string; an ESC with anything else broke it off and starts afresh.
    if (byte == '\\') {
      FinishString(events);
      Reset();
    } else {
      Reset();
      StartSequence(State::kEscape);
      ConsumeEscape(byte, events);
    }
    return;
  }
  if (byte == kEscByte) {
    state_ = State::kStringEscape;
  } else if (byte == kBel) {
    FinishString(events);
    Reset();
  } else if (byte < 0x20) {
    Reset();
    ConsumeGround(byte, events);
  } else if (parameters_.size() < kMaxStringBytes) {
    parameters_.push_back(static_cast<char>(byte));
  } else {
    overlong_ = true;
  }
}

void TerminalInputDecoder::FinishString(std::vector<TerminalInputEvent>& events) {
  if (overlong_) return;
  const std::string_view text = parameters_;
  TerminalReport report = TerminalReport::kNone;
  if (stringKind_ == ']' && text.substr(0, 2) == "4;" && text.find(";rgb:") != text.npos) {
    report = TerminalReport::kPaletteEntry;
  } else if (stringKind_ == 'P' && text.substr(0, 2) == ">|" && IsTmuxWithPalette(text.substr(2))) {
    report = TerminalReport::kTmuxWithPalette;
  }
  if (report != TerminalReport::kNone) events.push_back({screen::Key{}, false, report});
}

}  // namespace orvesta::frontend
