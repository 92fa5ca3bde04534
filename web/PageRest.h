#pragma once
// The program's waits, in a page: the driver's loops stay as they are, and each wait hands
// the browser its turn (through Asyncify, so the page never blocks) while the sound is kept
// fed.

#include <cstdint>

#include "screen/Clock.h"
#include "web/WebAudioDevice.h"

namespace orvesta::web {

// Rests for `microseconds` (and gives the browser at least one turn), in short slices that top
// up the sound; with `endOnInput`, returns as soon as the listener has done something.
void RestInPage(SoundFeed& sound, std::uint64_t microseconds, bool endOnInput);

// The real clock, whose sleeps are rests in the page.
class PageClock final : public screen::Clock {
 public:
  explicit PageClock(SoundFeed& sound) : sound_(sound) {}
  screen::CalendarDate Today() override { return clock_.Today(); }
  screen::TimeOfDay Now() override { return clock_.Now(); }
  std::uint64_t MonotonicMicroseconds() override { return clock_.MonotonicMicroseconds(); }
  std::uint64_t MicrosecondsUntilNextSecond() override {
    return clock_.MicrosecondsUntilNextSecond();
  }
  void SleepUntil(std::uint64_t deadlineMicroseconds) override;

 private:
  SoundFeed& sound_;
  screen::SystemClock clock_;
};

}  // namespace orvesta::web
