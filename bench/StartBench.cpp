// From the start of the program to the first key its menu reads, the fades' waiting excluded:
// the whole start-up (song check, palette, screens, fades' work) on a front end that shows
// nothing and a clock that jumps over every wait, so what is left is the program's own work.
// Goal: under 50 ms.
//
//   build/orvesta-demo-songs /tmp/songs && build/bench/start_bench /tmp/songs

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "driver/Program.h"
#include "screen/Clock.h"
#include "screen/FrontEnd.h"

namespace {

using Wall = std::chrono::steady_clock;

// Hands the menu an Esc once its own frame is up and notes when: that is the first key read.
class FirstKeyFrontEnd final : public orvesta::screen::FrontEnd {
 public:
  explicit FirstKeyFrontEnd(orvesta::screen::ManualClock& clock) : clock_(clock) {}
  // The start-up shows 62 frames before the menu's own: the palette found, 30 fade-out and 31
  // fade-in steps.
  static constexpr int kMenuFrame = 62;

  void PumpEvents(orvesta::screen::VgaText& vga) override {
    if (frames_ < kMenuFrame || delivered_) return;
    delivered_ = true;
    firstKey = Wall::now();
    vga.keyboard.push_back({27, 1});
  }
  void Present(const orvesta::screen::VgaText&) override { ++frames_; }
  void Idle(std::uint64_t timeoutMicroseconds) override { clock_.Advance(timeoutMicroseconds); }
  void EmitConsoleLine(std::string_view, bool) override {}

  Wall::time_point firstKey{};

 private:
  orvesta::screen::ManualClock& clock_;
  int frames_ = 0;
  bool delivered_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: start_bench SONG-FOLDER (build/orvesta-demo-songs writes one)\n");
    return 2;
  }
  constexpr int kRuns = 20;
  double best = 1e9, total = 0;
  for (int run = 0; run < kRuns; ++run) {
    orvesta::screen::ManualClock clock;
    FirstKeyFrontEnd front(clock);
    const Wall::time_point start = Wall::now();
    orvesta::driver::Program program(
        {.frontEnd = front, .clock = clock, .songFolder = std::filesystem::path(argv[1])});
    if (program.Run() != 0) {
      std::fprintf(stderr, "start_bench: the disk did not reach its menu (songs in %s?)\n",
                   argv[1]);
      return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(front.firstKey - start).count();
    best = std::min(best, ms);
    total += ms;
  }
  std::printf(
      "start to the first key the menu reads, fades' waiting excluded: %.2f ms best, "
      "%.2f ms mean of %d (goal: under 50 ms)\n",
      best, total / kRuns, kRuns);
  return 0;
}
