#include "web/PageRest.h"

#include <emscripten.h>

#include <algorithm>

#include "web/PageBridge.h"

// The page's rest: a timer, ended early by the listener's input when asked. While it runs the
// program's stack is unwound (Asyncify) and the page does nothing at all.
// clang-format off
EM_ASYNC_JS(void, orvesta_rest, (double milliseconds, int endOnInput), {
  await Module.page.rest(milliseconds, endOnInput !== 0);
});
// clang-format on

namespace orvesta::web {
namespace {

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
    // One wake-up for the whole rest unless the sound needs more before it ends: every
    // wake-up costs the page a turn of its event loop and the unwinding of the stack.
    const std::uint64_t slice =
        std::min(deadline > now ? deadline - now : 0, sound.MicrosecondsUntilTopUp());
    // Rounded up: waking a little late costs nothing, waking early costs another turn.
    orvesta_rest(static_cast<double>((slice + 999) / 1000), endOnInput ? 1 : 0);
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
