// What the native program shows and plays, for the browser tests to compare the page with.
//   orvesta-web-page-reference menu OUT.png: the song menu once it has faded in, drawn by the
//     native renderer into a PNG file;
//   orvesta-web-page-reference sound SONG FRAMES OUT.raw: the first FRAMES frames the player
//     plays of demo song SONG (1..6), lead-in included, as signed 16-bit stereo.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/SongCatalogue.h"
#include "driver/DemoSongs.h"
#include "driver/Program.h"
#include "frontend/Headless.h"
#include "frontend/Png.h"
#include "screen/Clock.h"
#include "sound/S3mReader.h"
#include "sound/SilentAudioDevice.h"
#include "sound/TickRenderer.h"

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
         return std::make_unique<sound::SilentAudioDevice>();
       }});
  if (program.Run() != 0) return std::nullopt;
  return menu;
}

// The player's own renderer, as the player runs it: from the lead-in on.
bool RenderDemoSong(int songNumber, std::size_t frames, const fs::path& out) {
  std::string error;
  const std::vector<driver::DemoSongFile> songs = driver::ComposeDemoSongs(error);
  if (!error.empty() || songNumber < 1 || songNumber > static_cast<int>(songs.size())) return false;
  const driver::DemoSongFile& song = songs[static_cast<std::size_t>(songNumber - 1)];
  sound::Module module;
  if (sound::ReadS3m(song.bytes, module) != sound::SoundError::kOk) return false;
  std::unique_ptr<sound::TickRenderer> renderer;
  if (sound::TickRenderer::Create(module, {.leadIn = true}, renderer) != sound::SoundError::kOk) {
    return false;
  }
  std::vector<std::int16_t> samples;
  std::vector<std::int16_t> tick(static_cast<std::size_t>(sound::kMaxTickFrames) *
                                 sound::kOutputChannels);
  sound::TickStatus status;
  while (samples.size() < frames * sound::kOutputChannels) {
    const int tickFrames = renderer->RenderTick(tick.data(), status);
    samples.insert(samples.end(), tick.begin(),
                   tick.begin() + static_cast<std::ptrdiff_t>(tickFrames) * sound::kOutputChannels);
  }
  samples.resize(frames * sound::kOutputChannels);
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(samples.data()),
             static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
  return static_cast<bool>(file);
}

int Usage() {
  std::fprintf(stderr,
               "usage: orvesta-web-page-reference menu OUT.png\n"
               "       orvesta-web-page-reference sound SONG FRAMES OUT.raw\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string_view(argv[1]) == "sound") {
    if (!RenderDemoSong(std::atoi(argv[2]), std::strtoul(argv[3], nullptr, 10), argv[4])) {
      std::fprintf(stderr, "orvesta-web-page-reference: cannot render the song\n");
      return 1;
    }
    return 0;
  }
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
