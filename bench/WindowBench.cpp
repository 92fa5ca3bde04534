// The window's cost per frame while a song plays: the player screen in a real SDL window with
// the sixteen channel rows and the panel values changing every frame, as a 16-channel song
// changes them. Prints the processor time per frame (all threads, the GL driver's included),
// what that is at 70 frames a second, and the peak memory.
//
//   DISPLAY=:99 build/bench/window_bench [frames] [paced]
//   frames: how many frames to present (default 700, ten seconds' worth)
//   paced:  1 presents 70 frames a second as the program does; 0 (default) as fast as it can

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "frontend/WindowFrontEnd.h"
#include "screen/CrunchedScreen.h"
#include "screen/VgaText.h"

namespace {

double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// What one tick of a 16-channel song changes on the player screen: note, instrument, volume,
// bar and command of every channel row, and the panel's position, row and clocks.
void ChangeAsATickDoes(orvesta::screen::VgaText& vga, int frame) {
  for (int channel = 0; channel < 16; ++channel) {
    const int row = 4 + channel;
    for (int column = 2; column < 60; ++column) {
      vga.CharacterAt(column, row) =
          static_cast<std::uint8_t>('A' + (frame + channel + column) % 26);
      vga.AttributeAt(column, row) = static_cast<std::uint8_t>(1 + (frame + channel) % 15);
    }
  }
  for (int column = 60; column < 78; ++column) {
    vga.CharacterAt(column, 30) = static_cast<std::uint8_t>('0' + frame % 10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvesta;
  const int frames = argc > 1 ? std::atoi(argv[1]) : 700;
  const bool paced = argc > 2 && std::atoi(argv[2]) != 0;
  std::string whyNot;
  auto window = frontend::WindowFrontEnd::Open(whyNot);
  if (!window) {
    std::fprintf(stderr, "window_bench: %s\n", whyNot.c_str());
    return 1;
  }
  screen::VgaText vga;
  vga.rows = 50;
  vga.fontHeight = 8;
  vga.cursorStart = 0x20;
  screen::PaintCrunchedScreen(vga, screen::PlayerScreen);
  // The first frames pay for setting up the GL driver; they are not what playing costs.
  for (int frame = 0; frame < 10; ++frame) {
    ChangeAsATickDoes(vga, frame);
    window->PumpEvents(vga);
    window->Present(vga);
  }
  const double cpuStart = ProcessSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  for (int frame = 0; frame < frames; ++frame) {
    ChangeAsATickDoes(vga, frame + 10);
    window->PumpEvents(vga);
    window->Present(vga);
    if (paced)
      std::this_thread::sleep_until(wallStart + std::chrono::microseconds(14286) * (frame + 1));
  }
  const double cpu = ProcessSeconds() - cpuStart;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double perFrameMs = cpu * 1000 / frames;
  std::printf(
      "window, every frame changed: %.2f ms of processor per frame, %.0f %% of a core "
      "at 70 frames a second%s; peak memory %.1f MB\n",
      perFrameMs, perFrameMs * 70 / 10, paced ? "" : " (estimated)",
      static_cast<double>(PeakKilobytes()) / 1024);
  if (paced) std::printf("  measured over %.1f s: %.0f %% of a core\n", wall, cpu / wall * 100);
  return 0;
}
