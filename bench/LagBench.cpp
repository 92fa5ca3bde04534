// How far the status the screen shows trails the sound being heard, in ticks: the playback's
// own loop (status read, screen written, key poll resting until the next tick heard or the
// next retrace) on the real clock and the default audio device, the 16-channel demo song. At
// every frame presented it counts the ticks the listener has heard since the status on screen
// was read, by the sound system's own account of when each tick is heard. Goal: at most 1.
//
//   SDL_AUDIODRIVER=dummy build/bench/lag_bench SONG [SECONDS]
//   (build/orvesta-demo-songs /tmp/songs writes the song: /tmp/songs/ABOVE.S3M)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "screen/Clock.h"
#include "screen/FrontEnd.h"
#include "screen/TextLayer.h"
#include "sound/SoundSystem.h"

namespace {

using orvesta::screen::SystemClock;

// Shows nothing; rests as long as it is asked; notes, at every frame, how many ticks were
// heard since the status on the page was read.
class LagFrontEnd final : public orvesta::screen::FrontEnd {
 public:
  explicit LagFrontEnd(SystemClock& clock) : clock_(clock) {}
  void PumpEvents(orvesta::screen::VgaText&) override {}
  void Present(const orvesta::screen::VgaText&) override {
    if (tickLength == 0) return;
    const std::uint64_t now = clock_.MonotonicMicroseconds();
    const std::uint64_t behind =
        now < nextTickHeardAt ? 0 : 1 + (now - nextTickHeardAt) / tickLength;
    worst = std::max(worst, behind);
    total += behind;
    ++frames;
  }
  void Idle(std::uint64_t timeoutMicroseconds) override {
    std::this_thread::sleep_for(std::chrono::microseconds(timeoutMicroseconds));
  }
  void EmitConsoleLine(std::string_view, bool) override {}

  // Of the status on the page: when the tick after it is heard, and how long a tick lasts.
  std::uint64_t nextTickHeardAt = 0;
  std::uint64_t tickLength = 0;
  std::uint64_t worst = 0, total = 0, frames = 0;

 private:
  SystemClock& clock_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace orvesta;
  if (argc < 2) {
    std::fprintf(stderr, "usage: lag_bench SONG [SECONDS]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 20;
  SystemClock clock;
  LagFrontEnd front(clock);
  screen::VgaText vga;
  screen::TextLayer text(vga, front, clock);
  sound::SoundSystem sound;
  std::unique_ptr<sound::s3m::Module> module;
  if (sound.SoundSetDefaults() != sound::SoundError::kOk ||
      sound.SoundInit() != sound::SoundError::kOk ||
      sound.LoadModule(argv[1], module) != sound::SoundError::kOk ||
      sound.PlayModule(*module, 0) != sound::SoundError::kOk) {
    std::fprintf(stderr, "lag_bench: cannot play %s\n", argv[1]);
    return 1;
  }
  text.SetWakeUpSource([&] {
    return screen::TextLayer::WakeUp{.next = sound.MicrosecondsUntilNextTickHeard().value_or(1000),
                                     .following = sound.MicrosecondsUntilTickAfterNextHeard()};
  });
  const std::uint64_t end =
      clock.MonotonicMicroseconds() + static_cast<std::uint64_t>(seconds * 1e6);
  sound::PlayerStatus status;
  unsigned pass = 0;
  while (clock.MonotonicMicroseconds() < end) {
    sound.GetPlayerStatus(status);
    const std::uint64_t readAt = clock.MonotonicMicroseconds();
    front.nextTickHeardAt = readAt + sound.MicrosecondsUntilNextTickHeard().value_or(0);
    front.tickLength = 2'500'000 / std::max<std::uint16_t>(status.tempo, 32);
    // The pass writes the screen, as every playback pass does.
    text.PutCell(1, 1, static_cast<std::uint8_t>('0' + ++pass % 10), 7);
    text.KeyAvailable();
  }
  sound.StopModule(*module);
  sound.FreeModule(module);
  sound.SoundClose();
  std::printf(
      "shown status behind the sound heard: %llu ticks at worst, %.2f on average over "
      "%llu frames (goal: at most 1)\n",
      static_cast<unsigned long long>(front.worst),
      front.frames ? static_cast<double>(front.total) / static_cast<double>(front.frames) : 0.0,
      static_cast<unsigned long long>(front.frames));
  return 0;
}
