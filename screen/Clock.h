#pragma once
// The clock the program reads: the calendar date, the time of day and a monotonic counter.
// The real clock reads local time; tests use ManualClock and move time themselves.

#include <cstdint>
#include <ctime>

namespace orvesta::screen {

struct CalendarDate {
  int year = 1995;
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 0;  // 0 = Sunday .. 6 = Saturday
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate Today() = 0;
  virtual TimeOfDay Now() = 0;
  virtual std::uint64_t MonotonicMicroseconds() = 0;
  // How long until the time of day shows the next second (never 0).
  virtual std::uint64_t MicrosecondsUntilNextSecond() = 0;
  // Blocks (or, for a manual clock, jumps) until the monotonic counter reaches the deadline.
  virtual void SleepUntil(std::uint64_t deadlineMicroseconds) = 0;
};

class SystemClock final : public Clock {
 public:
  CalendarDate Today() override;
  TimeOfDay Now() override;
  std::uint64_t MonotonicMicroseconds() override;
  std::uint64_t MicrosecondsUntilNextSecond() override;
  void SleepUntil(std::uint64_t deadlineMicroseconds) override;

 private:
  // The time of day is read on every pass; the conversion to local time is made once a second.
  const std::tm& LocalTimeNow();
  std::time_t convertedSecond_ = -1;
  std::tm local_{};
};

// A clock that only moves when told to. SleepUntil jumps straight to the deadline, so tests
// never wait on the wall clock.
class ManualClock final : public Clock {
 public:
  CalendarDate date{};
  TimeOfDay time{};
  std::uint64_t microseconds = 0;

  CalendarDate Today() override { return date; }
  TimeOfDay Now() override { return time; }
  std::uint64_t MonotonicMicroseconds() override { return microseconds; }
  // Its seconds turn with its microseconds, whatever `time` says.
  std::uint64_t MicrosecondsUntilNextSecond() override {
    return 1'000'000 - microseconds % 1'000'000;
  }
  void SleepUntil(std::uint64_t deadline) override {
    if (deadline > microseconds) microseconds = deadline;
  }
  void Advance(std::uint64_t delta) { microseconds += delta; }
};

}  // namespace orvesta::screen
