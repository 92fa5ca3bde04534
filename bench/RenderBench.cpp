// One whole song rendered as fast as it goes, on this thread alone, by our renderer and by
// two peers' players: libxmp and libopenmpt. Each gets the same module bytes and renders the
// length of song ours plays (its first row to its end) into 44100 Hz 16-bit stereo; loading
// is left out. Printed: each one's speed in multiples of real time, from the processor time
// of the best of several runs. Our renderer should be ahead of both and at least 1,000 x.
//
//   taskset -c 2 build/bench/render_bench [MODULE] [RUNS]   (data_jack.s3m, 5 runs)

#include <libopenmpt/libopenmpt.h>
#include <time.h>
#include <xmp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sound/TickRenderer.h"
#include "sound/s3m/S3mReader.h"

namespace {

using namespace orvesta;

constexpr int kRate = sound::kSampleRate;
constexpr int kBufferFrames = 1024;

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The best processor time of `runs` calls of render; setUp (loading) is not timed.
double BestSeconds(int runs, const std::function<std::function<void()>()>& setUp) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    const std::function<void()> render = setUp();
    const double start = ThreadSeconds();
    render();
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

// Frames our renderer plays from the first row to the end of the song.
std::int64_t RenderOurs(const sound::s3m::Module& module) {
  std::unique_ptr<sound::TickRenderer> renderer;
  if (sound::TickRenderer::Create(module, {.leadIn = false}, renderer) != sound::SoundError::kOk) {
    return 0;
  }
  std::vector<std::int16_t> tick(2 * sound::kMaxTickFrames);
  sound::TickStatus status;
  std::int64_t frames = 0;
  for (;;) {
    const int count = renderer->RenderTick(tick.data(), status);
    if (renderer->SongEnded()) break;
    frames += count;
  }
  return frames;
}

void RenderXmp(xmp_context xmp, std::int64_t frames) {
  std::vector<std::int16_t> buffer(2 * kBufferFrames);
  for (std::int64_t done = 0; done < frames; done += kBufferFrames) {
    xmp_play_buffer(xmp, buffer.data(), static_cast<int>(buffer.size() * sizeof(std::int16_t)), 0);
  }
}

void RenderOpenmpt(openmpt_module* module, std::int64_t frames) {
  std::vector<std::int16_t> buffer(2 * kBufferFrames);
  for (std::int64_t done = 0; done < frames; done += kBufferFrames) {
    openmpt_module_read_interleaved_stereo(module, kRate, kBufferFrames, buffer.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path =
      argc > 1 ? argv[1] : std::string(ORVESTA_SHARED_MODULES) + "/data_jack.s3m";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  sound::s3m::Module module;
  if (sound::s3m::LoadS3mFile(path, module) != sound::SoundError::kOk) {
    std::fprintf(stderr, "%s: not an S3M module\n", path.c_str());
    return 1;
  }
  std::vector<std::uint8_t>& bytes = module.fileBytes;

  std::int64_t frames = 0;
  const double ours = BestSeconds(runs, [&] { return [&] { frames = RenderOurs(module); }; });
  const double songSeconds = static_cast<double>(frames) / kRate;

  const double xmp = BestSeconds(runs, [&]() -> std::function<void()> {
    xmp_context context = xmp_create_context();
    xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size()));
    xmp_start_player(context, kRate, 0);
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    return [context, frames] {
      RenderXmp(context, frames);
      xmp_end_player(context);
      xmp_release_module(context);
      xmp_free_context(context);
    };
  });

  const auto openmpt = [&](int interpolationTaps) {
    return BestSeconds(runs, [&]() -> std::function<void()> {
      openmpt_module* loaded =
          openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr);
      openmpt_module_set_render_param(loaded, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                      interpolationTaps);
      return [loaded, frames] {
        RenderOpenmpt(loaded, frames);
        openmpt_module_destroy(loaded);
      };
    });
  };
  const double openmptLinear = openmpt(2);
  const double openmptDefault = openmpt(0);

  std::printf(
      "%s: %.1f s of song, 44100 Hz stereo, best of %d runs, processor time of one "
      "thread\n",
      path.c_str(), songSeconds, runs);
  const auto line = [&](const char* who, double seconds) {
    std::printf("  %-40s %8.0f x real time  (%.3f s)\n", who, songSeconds / seconds, seconds);
  };
  line("orvesta (TickRenderer)", ours);
  const std::string xmpName = std::string("libxmp ") + xmp_version + " (linear)";
  line(xmpName.c_str(), xmp);
  const char* openmptVersion = openmpt_get_string("library_version");
  const std::string openmptName = std::string("libopenmpt ") + openmptVersion;
  openmpt_free_string(openmptVersion);
  line((openmptName + " (linear)").c_str(), openmptLinear);
  line((openmptName + " (its default, 8 taps)").c_str(), openmptDefault);
  std::printf("goal: orvesta >= 1000 x and ahead of both: %s\n",
              songSeconds / ours >= 1000 && ours < xmp && ours < openmptLinear ? "met" : "not met");
  return 0;
}
