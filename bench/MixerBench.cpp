// The mixer alone: every channel playing a looped sample at its own rate and panning, with a
// control per channel each tick as the rules give them. The figure that matters is how many
// times faster than real time a tick is mixed; the whole player needs 1,000 x on one core.
//
//   build/bench/mixer_bench

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sound/OutputFormat.h"
#include "sound/mix/Mixer.h"

namespace orvesta::sound {
namespace {

constexpr int kTickFrames = sound::TickFrames(125);

mix::Sample Noise(std::uint32_t length, std::uint32_t seed) {
  mix::Sample sample;
  sample.length = length;
  sample.looped = true;
  sample.loopBegin = length / 4;
  sample.loopEnd = length;
  for (std::uint32_t i = 0; i < length; ++i) {
    seed = seed * 1103515245 + 12345;
    sample.frames.push_back(static_cast<std::int16_t>(seed >> 16));
  }
  for (std::uint32_t i = 0; i < mix::kSampleGuardFrames; ++i) {
    sample.frames.push_back(sample.frames[sample.loopBegin + i]);
  }
  return sample;
}

void MixTicks(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  std::vector<mix::Sample> samples;
  for (int i = 0; i < channels; ++i) {
    samples.push_back(Noise(5000 + 3000 * static_cast<std::uint32_t>(i), 7 + 13 * i));
  }
  mix::Mixer mixer(channels);
  mixer.SetOutput(48, true);
  std::vector<std::int16_t> out(2 * kTickFrames);
  long tick = 0;
  for (auto _ : state) {
    for (int c = 0; c < channels; ++c) {
      mix::VoiceControl control;
      control.sample = &samples[static_cast<std::size_t>(c)];
      control.trigger = tick % (4 + c) == 0;  // a new note now and then, ramps included
      control.frequency = 8363.0 * std::pow(2.0, (c % 12 - 3) / 12.0) * 2;
      control.volume = 40 + (c + static_cast<int>(tick)) % 24;  // a slide: ramps every tick
      control.panning = (c * 37) % 129 - 64;
      mixer.Control(c, control);
    }
    mixer.Render(out.data(), kTickFrames);
    benchmark::DoNotOptimize(out.data());
    ++tick;
  }
  const double frames = static_cast<double>(state.iterations()) * kTickFrames;
  state.counters["x_real_time"] =
      benchmark::Counter(frames / sound::kSampleRate, benchmark::Counter::kIsRate);
  state.counters["voice_frames/s"] =
      benchmark::Counter(frames * channels, benchmark::Counter::kIsRate);
}
BENCHMARK(MixTicks)->Arg(4)->Arg(8)->Arg(16)->Arg(32);

}  // namespace
}  // namespace orvesta::sound
