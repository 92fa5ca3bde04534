#pragma once
// Turns the bytes a terminal sends for key presses into the keys a PC keyboard would have
// put in the BIOS buffer: characters in code page 437, and (0, scan code) for the keys that
// have no character. Pure: it is fed bytes together with the time they were read, so the
// lone-Esc rule can be checked with made-up time.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/VgaText.h"

namespace orvesta::frontend {

// Time since any fixed origin; only differences matter.
using TerminalTime = std::chrono::microseconds;

// Answers of the terminal to what the front end asked it, told apart from keys.
enum class TerminalReport {
  kNone,
  kPaletteEntry,      // OSC 4 ; index ; colour: a palette entry's colour
  kTmuxWithPalette,   // XTVERSION naming tmux 3.3 or later, which takes OSC 4 for its pane
  kDeviceAttributes,  // CSI ? ... c: every terminal answers this, so it ends a probe
};

struct TerminalInputEvent {
  screen::Key key{};
  bool isBreak = false;                           // Ctrl-C: the break key, not a character
  TerminalReport report = TerminalReport::kNone;  // not a key at all when set
  friend bool operator==(const TerminalInputEvent&, const TerminalInputEvent&) = default;
};

class TerminalInputDecoder {
 public:
  // An Esc byte with nothing after it for this long was the Esc key itself. Terminals send a
  // whole sequence in one write, so a short wait is enough and keeps Esc responsive.
  static constexpr std::chrono::milliseconds kSequenceTimeout{30};

  // Decodes the bytes read at `now`. An unfinished sequence from an earlier read continues,
  // unless it has timed out by `now`.
  std::vector<TerminalInputEvent> Feed(std::string_view bytes, TerminalTime now);

  // Settles an unfinished sequence whose time is up: a lone Esc becomes the Esc key, anything
  // longer is dropped.
  std::vector<TerminalInputEvent> Expire(TerminalTime now);

  // When the unfinished sequence (if any) times out; a caller may poll until then.
  std::optional<TerminalTime> Deadline() const;

 private:
  enum class State { kGround, kEscape, kCsi, kLinuxFunction, kSs3, kUtf8, kString, kStringEscape };

  void Consume(std::uint8_t byte, std::vector<TerminalInputEvent>& events);
  void ConsumeGround(std::uint8_t byte, std::vector<TerminalInputEvent>& events);
  void ConsumeEscape(std::uint8_t byte, std::vector<TerminalInputEvent>& events);
  void ConsumeCsi(std::uint8_t byte, std::vector<TerminalInputEvent>& events);
  void ConsumeLinuxFunction(std::uint8_t byte, std::vector<TerminalInputEvent>& events);
  void ConsumeSs3(std::uint8_t byte, std::vector<TerminalInputEvent>& events);
  void ConsumeUtf8(std::uint8_t byte, std::vector<TerminalInputEvent>& events);
  void ConsumeString(std::uint8_t byte, std::vector<TerminalInputEvent>& events);
  void FinishString(std::vector<TerminalInputEvent>& events);
  void FinishCsi(std::uint8_t final, std::vector<TerminalInputEvent>& events);
  void StartSequence(State state);
  void Reset();

  State state_ = State::kGround;
  TerminalTime feedTime_{};  // when the bytes being consumed were read
  TerminalTime sequenceStart_{};
  std::string parameters_;  // parameter and intermediate bytes of a CSI or SS3 sequence
  bool overlong_ = false;   // too many parameter bytes: the sequence is consumed and dropped
  char stringKind_ = 0;     // ']' (OSC) or 'P' (DCS) while in a control string
  char32_t codePoint_ = 0;
  int continuationBytes_ = 0;
  char32_t minimumCodePoint_ = 0;
};

}  // namespace orvesta::frontend
