// orvesta-web-page-reference menu OUT.png: what the native program shows, for the browser
// tests to compare the page's canvas with: the song menu once it has faded in, drawn by the
// native renderer into a PNG file.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/SongCatalogue.h"
#include "driver/Program.h"
#include "frontend/Headless.h"
#include "frontend/Png.h"
#include "screen/Clock.h"
#include "sound/device/SilentAudioDevice.h"

namespace {

using namespace orvesta;
namespace fs = std::filesystem;

// Long after the fade-in has ended; Esc then leaves the disk.
constexpr int kMenuFrame = 120;

// The song check reads names and sizes only, so files of the right size serve.
bool MakeSongFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
    const fs::path path = folder / std::string(song.fileName);
    std::ofstream(path).close();
    fs::resize_file(path, song.expectedSize, error);
    if (error) return false;
  }
  return true;
}

std::optional<screen::VgaText> MenuAfterFadeIn(const fs::path& songFolder) {
  frontend::HeadlessFrontEnd frontEnd;
  screen::ManualClock clock;
  std::optional<screen::VgaText> menu;
  frontEnd.PushKeyAfterFrames(kMenuFrame, 27, screen::scan::kEsc);
  frontEnd.onPresent = [&](const screen::VgaText& vga) {
    if (frontEnd.FramesPresented() == kMenuFrame) menu = vga;
  };
  frontEnd.onIdle = [&] { clock.Advance(1000); };
  driver::Program program(
      {.frontEnd = frontEnd, .clock = clock, .songFolder = songFolder, .audioDeviceFactory = [] {
         return std::make_unique<sound::device::SilentAudioDevice>();
       }});
  if (program.Run() != 0) return std::nullopt;
  return menu;
}

int Usage() {
  std::fprintf(stderr, "usage: orvesta-web-page-reference menu OUT.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "menu") return Usage();
  const fs::path folder =
      fs::temp_directory_path() / ("orvesta-page-reference-" + std::to_string(::getpid()));
  const bool made = MakeSongFolder(folder);
  const std::optional<screen::VgaText> menu = made ? MenuAfterFadeIn(folder) : std::nullopt;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (!menu) {
    std::fprintf(stderr, "orvesta-web-page-reference: the menu was not shown\n");
    return 1;
  }
  if (!frontend::SnapshotPng(*menu, argv[2])) {
    std::fprintf(stderr, "orvesta-web-page-reference: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
