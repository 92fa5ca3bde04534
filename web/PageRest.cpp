#include "web/PageRest.h"

#include <emscripten.h>

#include <algorithm>

#include "web/PageBridge.h"

namespace orvesta::web {
namespace {

// The longest the sound goes without a top-up while the program rests: far below what the
// page keeps queued, so a browser that wakes the page late still finds sound to play.
constexpr std::uint64_t kSliceMicroseconds = 10'000;

std::uint64_t Now() {
  return static_cast<std::uint64_t>(emscripten_get_now() * 1000.0);
}

}  // namespace

void RestInPage(SoundFeed& sound, std::uint64_t microseconds, bool endOnInput) {
  // The browser gets at least one turn, even for a rest of nothing: a loop that polls without
  // resting would otherwise hold the page.
  const std::uint64_t deadline = Now() + microseconds;
  for (;;) {
    sound.TopUp();
    if (endOnInput && PageInputWaiting()) return;
    const std::uint64_t now = Now();
    const std::uint64_t slice = std::min(deadline > now ? deadline - now : 0, kSliceMicroseconds);
    // Rounded up: waking a little late costs nothing, waking early costs another turn.
    emscripten_sleep(static_cast<unsigned>((slice + 999) / 1000));
    if (Now() >= deadline) {
      sound.TopUp();
      return;
    }
  }
}

void PageClock::SleepUntil(std::uint64_t deadlineMicroseconds) {
  const std::uint64_t now = clock_.MonotonicMicroseconds();
  if (deadlineMicroseconds > now) RestInPage(sound_, deadlineMicroseconds - now, false);
}

}  // namespace orvesta::web
