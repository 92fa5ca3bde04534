/*
 * Plays a scripted input queue against a count of presented frames and records what the program
 * does in return. The push and request calls append to the script, Present advances the count, and
 * PumpEvents delivers the entries that have come due.
 */
#include "frontend/Headless.h"

#include <algorithm>

namespace orvesta::frontend {

void HeadlessFrontEnd::PushKey(std::uint8_t character, std::uint8_t scanCode) {
  PushKeyAfterFrames(0, character, scanCode);
}

void HeadlessFrontEnd::PushText(std::string_view characters) {
  for (char c : characters) PushKey(static_cast<std::uint8_t>(c));
}

void HeadlessFrontEnd::PushKeyAfterFrames(int frames, std::uint8_t character,
                                          std::uint8_t scanCode) {
  // `frames` counts from the start of the front end, not from this call; 0 is due at the next
  // PumpEvents.
  script_.push_back({frames, screen::Key{character, scanCode}, false});
}

void HeadlessFrontEnd::RequestBreakAfterFrames(int frames) {
  script_.push_back({frames, screen::Key{}, true});
}

void HeadlessFrontEnd::RequestEndAfterFrames(int frames, int signal) {
  script_.push_back({frames, screen::Key{}, true, signal});
}

void HeadlessFrontEnd::PumpEvents(screen::VgaText& vga) {
  // Keys due by now move over in script order; a later-due key holds back the ones after it,
  // so the script keeps its order.
  auto due = std::find_if(script_.begin(), script_.end(),
                          [&](const TimedKey& k) { return k.frame > framesPresented_; });
  for (auto it = script_.begin(); it != due; ++it) {
    if (it->isBreak) {
      vga.breakRequested = true;
      // A plain break carries 0 here, so it also clears a signal set earlier.
      vga.endSignal = it->endSignal;
    } else {
      vga.keyboard.push_back(it->key);
    }
  }
  script_.erase(script_.begin(), due);
}

void HeadlessFrontEnd::Present(const screen::VgaText& vga) {
  // Counted before the callback, so onPresent already sees this frame included.
  ++framesPresented_;
  if (onPresent) onPresent(vga);
}

void HeadlessFrontEnd::Idle(std::uint64_t timeoutMicroseconds) {
  ++idleCalls_;
  lastIdleTimeout_ = timeoutMicroseconds;
  if (onIdle) onIdle();
}

void HeadlessFrontEnd::EmitConsoleLine(std::string_view text, bool isError) {
  consoleLines_.push_back({std::string(text), isError});
}

}  // namespace orvesta::frontend
