// A minute of a real song rendered by bare libxmp (a peer, for comparison) and by our player
// with its status and a status read per device buffer, as the program runs it. Wall-clock figures
// are noisy on a shared machine; an instruction count (valgrind --tool=callgrind) compares the two
// more steadily.
//
//   build/bench/sound_bench [--benchmark_min_time=2]   (SONG=path picks another module)

#include <benchmark/benchmark.h>
#include <xmp.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sound/Player.h"
#include "sound/s3m/S3mReader.h"

namespace orvesta::sound {
namespace {

constexpr int kBufferFrames = 1024;
// Long enough that loading, which is left out of the timing, is not what gets compared.
constexpr int kSeconds = 60;

const s3m::Module& Song() {
  static const s3m::Module module = [] {
    s3m::Module loaded;
    const char* chosen = std::getenv("SONG");
    const std::string path =
        chosen ? chosen : std::string(ORVESTA_SHARED_MODULES) + "/inside_out.s3m";
    if (s3m::LoadS3mFile(path, loaded) != SoundError::kOk) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      std::exit(1);
    }
    return loaded;
  }();
  return module;
}

void BareLibxmp(benchmark::State& state) {
  const s3m::Module& module = Song();
  for (auto _ : state) {
    state.PauseTiming();
    xmp_context xmp = xmp_create_context();
    std::vector<std::uint8_t> bytes = module.fileBytes;
    xmp_load_module_from_memory(xmp, bytes.data(), static_cast<long>(bytes.size()));
    xmp_set_player(xmp, XMP_PLAYER_MODE, XMP_MODE_ST3);
    xmp_start_player(xmp, kSampleRate, 0);
    std::vector<std::int16_t> buffer(kBufferFrames * kOutputChannels);
    state.ResumeTiming();
    for (int i = 0; i < kSeconds * kSampleRate / kBufferFrames; ++i) {
      xmp_play_buffer(xmp, buffer.data(), static_cast<int>(buffer.size() * 2), 0);
      benchmark::DoNotOptimize(buffer.data());
    }
    state.PauseTiming();
    xmp_end_player(xmp);
    xmp_release_module(xmp);
    xmp_free_context(xmp);
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(kSeconds) + " s of song");
}

void OurPlayer(benchmark::State& state) {
  const s3m::Module& module = Song();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Player> player;
    Player::Create(module, player);
    std::vector<std::int16_t> buffer(kBufferFrames * kOutputChannels);
    PlayerStatus status;
    std::uint64_t played = 0;
    state.ResumeTiming();
    for (int i = 0; i < kSeconds * kSampleRate / kBufferFrames; ++i) {
      player->RenderAudio(buffer.data(), kBufferFrames);
      played += kBufferFrames;
      player->ReadStatus(played, status);
      benchmark::DoNotOptimize(buffer.data());
      benchmark::DoNotOptimize(status);
    }
  }
  state.SetLabel(std::to_string(kSeconds) + " s of song, status included");
}

BENCHMARK(BareLibxmp)->Unit(benchmark::kMillisecond);
BENCHMARK(OurPlayer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvesta::sound
