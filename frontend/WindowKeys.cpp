#include "frontend/WindowKeys.h"

#include <iterator>

#include "frontend/Cp437.h"

namespace orvesta::frontend {
namespace {

struct ExtendedKey {
  SDL_Keycode keycode;
  std::uint8_t scanCode;
};

// Keys without a character: read as 0 and then the PC scan code.
constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_UP, screen::scan::kUp},         {SDLK_DOWN, screen::scan::kDown},
    {SDLK_LEFT, screen::scan::kLeft},     {SDLK_RIGHT, screen::scan::kRight},
    {SDLK_HOME, screen::scan::kHome},     {SDLK_END, screen::scan::kEnd},
    {SDLK_PAGEUP, screen::scan::kPageUp}, {SDLK_PAGEDOWN, screen::scan::kPageDown},
    {SDLK_INSERT, screen::scan::kInsert}, {SDLK_DELETE, screen::scan::kDelete},
};

// F1..F10 in order: their codes depend on the modifiers held (screen::scan::FunctionKey).
constexpr SDL_Keycode kFunctionKeys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5,
                                         SDLK_F6, SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10};

// The number (1..10) of a function key, or 0.
int FunctionKeyNumber(SDL_Keycode keycode) {
  for (int k = 0; k < static_cast<int>(std::size(kFunctionKeys)); ++k) {
    if (kFunctionKeys[k] == keycode) return k + 1;
  }
  return 0;
}

// The keypad's cursor keys when Num Lock is off (with it on they type digits as text).
constexpr ExtendedKey kKeypadKeys[] = {
    {SDLK_KP_8, screen::scan::kUp},     {SDLK_KP_2, screen::scan::kDown},
    {SDLK_KP_4, screen::scan::kLeft},   {SDLK_KP_6, screen::scan::kRight},
    {SDLK_KP_7, screen::scan::kHome},   {SDLK_KP_1, screen::scan::kEnd},
    {SDLK_KP_9, screen::scan::kPageUp}, {SDLK_KP_3, screen::scan::kPageDown},
    {SDLK_KP_0, screen::scan::kInsert}, {SDLK_KP_PERIOD, screen::scan::kDelete},
};

struct ControlKey {
  SDL_Keycode keycode;
  screen::Key key;
};

// Keys that have a character but never arrive as text input.
constexpr ControlKey kControlKeys[] = {
    {SDLK_RETURN, {13, screen::scan::kEnter}}, {SDLK_KP_ENTER, {13, screen::scan::kEnter}},
    {SDLK_ESCAPE, {27, screen::scan::kEsc}},   {SDLK_BACKSPACE, {8, screen::scan::kBackspace}},
    {SDLK_TAB, {9, screen::scan::kTab}},
};

template <typename Table>
std::optional<std::uint8_t> FindScanCode(const Table& table, SDL_Keycode keycode) {
  for (const auto& entry : table) {
    if (entry.keycode == keycode) return entry.scanCode;
  }
  return std::nullopt;
}

std::optional<screen::Key> ControlKeyFor(SDL_Keycode keycode) {
  for (const auto& entry : kControlKeys) {
    if (entry.keycode == keycode) return entry.key;
  }
  return std::nullopt;
}

// Decodes one UTF-8 character; a malformed byte counts as one character the code page lacks.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  int extra = lead < 0x80             ? 0
              : (lead & 0xE0) == 0xC0 ? 1
              : (lead & 0xF0) == 0xE0 ? 2
              : (lead & 0xF8) == 0xF0 ? 3
                                      : -1;
  if (extra < 0) return 0xFFFD;
  char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return 0xFFFD;
    value = value << 6 | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return value;
}

}  // namespace

KeyDownAction DecodeKeyDown(const SDL_KeyboardEvent& event) {
  KeyDownAction action;
  const SDL_Keycode keycode = event.keysym.sym;
  const Uint16 mod = event.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  if ((ctrl && keycode == SDLK_c) || (ctrl && keycode == SDLK_PAUSE) || keycode == SDLK_CANCEL) {
    action.requestBreak = true;
    action.swallowText = true;
    return action;
  }
  if (alt && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER)) {
    action.toggleFullScreen = true;
    action.swallowText = true;
    return action;
  }
  if (const int number = FunctionKeyNumber(keycode); number != 0) {
    action.key =
        screen::Key{0, screen::scan::FunctionKey(number, (mod & KMOD_SHIFT) != 0, ctrl, alt)};
  } else if (auto scanCode = FindScanCode(kExtendedKeys, keycode)) {
    action.key = screen::Key{0, *scanCode};
  } else if (auto keypad = FindScanCode(kKeypadKeys, keycode); keypad && !(mod & KMOD_NUM)) {
    action.key = screen::Key{0, *keypad};
  } else if (auto control = ControlKeyFor(keycode)) {
    action.key = control;
  }
  // With Ctrl or the left Alt held a letter is a shortcut, not typing, whatever text the
  // system sends for it. Ctrl and Alt together, or the right Alt, are AltGr on many layouts,
  // which types characters such as @ and must not be lost.
  action.swallowText = ctrl != alt && (ctrl || (mod & KMOD_LALT) != 0);
  return action;
}

std::vector<std::uint8_t> DecodeTextInput(std::string_view utf8) {
  std::vector<std::uint8_t> characters;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const char32_t unicode = NextCodePoint(utf8, at);
    if (unicode < 0x20 || unicode == 0x7F) continue;
    const int code = UnicodeToCp437(unicode);
    if (code > 0) characters.push_back(static_cast<std::uint8_t>(code));
  }
  return characters;
}

}  // namespace orvesta::frontend
