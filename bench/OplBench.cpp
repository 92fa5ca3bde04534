// The FM chip's cost: each emulator of the OPL library programmed by our synthesiser with 1,
// 3 and 9 channels holding notes, rendering a tick at a time into the 44,100 Hz mix. The
// counters give each emulator's speed in multiples of real time and the cost one more FM
// channel adds (the difference between the rows, per second of sound).
//
//   taskset -c 2 build/bench/opl_bench

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "sound/opl/Synth.h"

namespace {

using namespace orvesta::sound::opl;

// A sustained two-operator tone with vibrato and a little feedback, as songs' leads are.
constexpr Patch kLead = {0x61, 0x21, 0x1A, 0x00, 0xF2, 0xF4, 0x23, 0x25, 0x00, 0x01, 0x0A, 0};

constexpr int kTickFrames = 882;  // tempo 125

void Chip(benchmark::State& state) {
  const auto emulator = static_cast<Emulator>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  Synth synth(emulator);
  for (int c = 0; c < channels; ++c) {
    synth.Control(c, {&kLead, true, true, 220.0 * (1 + c * 0.25), 63});
  }
  std::vector<std::int16_t> out(2 * kTickFrames);
  std::int64_t frames = 0;
  for (auto _ : state) {
    synth.MixInto(out.data(), kTickFrames);
    benchmark::DoNotOptimize(out.data());
    frames += kTickFrames;
  }
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
  state.counters["ns_a_frame"] =
      benchmark::Counter(static_cast<double>(frames) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(emulator == Emulator::kNuked    ? "nuked"
                 : emulator == Emulator::kDosBox ? "dosbox"
                                                 : "mame");
}

BENCHMARK(Chip)
    ->ArgsProduct({{static_cast<int>(Emulator::kNuked), static_cast<int>(Emulator::kDosBox),
                    static_cast<int>(Emulator::kMame)},
                   {1, 3, 9}})
    ->ArgNames({"emulator", "channels"});

}  // namespace
