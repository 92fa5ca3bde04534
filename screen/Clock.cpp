/*
 * The system clock supplies the date, the time of day and the turn of the second, while the steady
 * clock supplies the counter and times the sleeps. A deadline for SleepUntil must therefore be
 * built from MonotonicMicroseconds, which setting the system time does not move.
 */
#include "screen/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace orvesta::screen {

const std::tm& SystemClock::LocalTimeNow() {
  // The same clock as MicrosecondsUntilNextSecond, so a wake-up at the turn of a second finds
  // the new second.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  // Tests for a different second, not a later one, so a clock set back converts again too.
  if (now != convertedSecond_) {
    localtime_r(&now, &local_);
    convertedSecond_ = now;
  }
  return local_;
}

CalendarDate SystemClock::Today() {
  const std::tm& local = LocalTimeNow();
  // tm_year 95 and tm_mon 0 become January 1995.
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

TimeOfDay SystemClock::Now() {
  const std::tm& local = LocalTimeNow();
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec};
}

std::uint64_t SystemClock::MonotonicMicroseconds() {
  const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count());
}

std::uint64_t SystemClock::MicrosecondsUntilNextSecond() {
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  // 250,000 microseconds into a second leaves 750,000; exactly on the turn gives 1,000,000, not 0.
  return static_cast<std::uint64_t>(1'000'000 - sinceEpoch.count() % 1'000'000);
}

void SystemClock::SleepUntil(std::uint64_t deadlineMicroseconds) {
  // Reverses the conversion in MonotonicMicroseconds; a deadline already past returns without
  // sleeping.
  const std::chrono::steady_clock::time_point deadline{
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::microseconds(deadlineMicroseconds))};
  std::this_thread::sleep_until(deadline);
}

}  // namespace orvesta::screen
