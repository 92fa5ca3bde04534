// One playback pass drawn into the emulated display with sixteen channels playing: every
// channel row, the panel values, the date, the clocks and the master volume, as each pass of
// the playback draws them. Goal: under 20 us a pass.
//
//   build/bench/pass_bench

#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "display/ChannelRow.h"
#include "display/Clocks.h"
#include "display/InfoPanel.h"
#include "frontend/Headless.h"
#include "screen/Clock.h"
#include "screen/CrunchedScreen.h"
#include "screen/TextLayer.h"

namespace orvesta {
namespace {

// Only the body of the loop over state is timed, so the note names, the painted screen and the
// clocks' start are prepared once, ahead of it.
void PlaybackPass(benchmark::State& state) {
  screen::VgaText vga;
  frontend::HeadlessFrontEnd front;
  screen::ManualClock clock;
  screen::TextLayer text(vga, front, clock);
  text.SetTextMode50();
  text.HideCursor();
  screen::PaintCrunchedScreen(vga, screen::PlayerScreen);
  display::NoteNames noteNames;
  display::BuildNoteNames(noteNames);
  display::PlayClocks clocks;
  display::StartClocks(text, clocks, clock.Now());
  const std::array<std::string, 4> samples = {"BassDrum", "Tribal Snare", "Strings", "Lead"};
  const std::array<std::string_view, 4> commands = {"", "Vol Slide", "Porta Up", "Vibrato"};
  unsigned tick = 0;
  for (auto _ : state) {
    ++tick;
    for (int channel = 0; channel < display::kChannelRowCount; ++channel) {
      // Adding the tick shifts the values by one channel per pass, so every row gets new ones each
      // time. With tick 1, channel 0 has i = 1: note 41h, instrument 2, volume 7, bar 5, "Vol
      // Slide", "Tribal Snare" and panning -127. The panning turns i % 256 into an int before
      // taking 128 off, since an unsigned subtraction would wrap below zero.
      const auto i = static_cast<unsigned>(channel) + tick;
      display::DrawChannelRow(
          text, channel,
          {.note = static_cast<std::uint8_t>(0x40 + i % 12),
           .instrument = static_cast<std::uint8_t>(1 + i % 4),
           .volume = static_cast<std::uint8_t>(i * 7 % 64),
           .volumeBar = static_cast<std::uint8_t>(i * 5 % 64),
           .commandName = commands[i % 4],
           .sampleName = samples[i % 4],
           .panning = static_cast<std::int16_t>(static_cast<int>(i % 256) - 128)},
          noteNames);
    }
    // Six ticks make a row and 64 rows a position, hence 384 ticks. At tick 390 the position is 1
    // and the row is 65 % 64 = 1.
    display::DrawPanelValues(text, {.position = static_cast<std::uint16_t>(tick / 384),
                                    .pattern = 3,
                                    .row = static_cast<std::uint16_t>(tick / 6 % 64),
                                    .speed = 6,
                                    .tempo = 125});
    display::DrawDate(text, clock.Today());
    display::UpdateClocks(text, clocks, clock.Now());
    // The volume alternates between 63 and 64, so its value differs from the pass before.
    display::DrawMasterVolume(text, static_cast<std::uint8_t>(64 - tick % 2));
    // Makes the compiler treat the text memory as used, so the drawing cannot be dropped as dead
    // work.
    benchmark::DoNotOptimize(vga.textMemory.data());
  }
  state.SetLabel("goal: under 20 us a pass");
}
BENCHMARK(PlaybackPass)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvesta
