// The audio callback's worst time while the screen polls the player as hard as it can: one
// thread asks for a device buffer (1024 frames) every 23 ms, as SDL does, and times each
// RenderAudio; another reads the status, the panning of every channel and sends channel
// volumes in a tight loop, as a playback pass without rests would. The callback must never
// wait for the reader.
//
//   build/bench/callback_bench [seconds]   (SONG=path picks another module)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sound/Player.h"
#include "sound/s3m/S3mReader.h"

namespace orvesta::sound {
namespace {

constexpr int kBufferFrames = 1024;

int Run(int seconds) {
  s3m::Module module;
  const char* chosen = std::getenv("SONG");
  const std::string path =
      chosen ? chosen : std::string(ORVESTA_SHARED_MODULES) + "/inside_out.s3m";
  std::unique_ptr<Player> player;
  if (s3m::LoadS3mFile(path, module) != SoundError::kOk ||
      Player::Create(module, player) != SoundError::kOk) {
    std::fprintf(stderr, "cannot play %s\n", path.c_str());
    return 1;
  }
  using Clock = std::chrono::steady_clock;
  std::atomic<std::uint64_t> framesPlayed{0};
  std::atomic<bool> done{false};
  std::uint64_t reads = 0;
  std::thread screen([&] {
    PlayerStatus status;
    while (!done.load()) {
      const std::uint64_t heard = framesPlayed.load();
      player->ReadStatus(heard, status);
      for (int c = 0; c < status.channelCount; ++c) {
        player->ChannelPanning(heard, c);
        if (status.channels[c].note == kKeyOffNote) {
          player->SetChannelVolume(c, 0);
        }
      }
      ++reads;
    }
  });

  std::vector<std::int16_t> buffer(kBufferFrames * kOutputChannels);
  std::vector<double> times;
  const int calls = seconds * kSampleRate / kBufferFrames;
  times.reserve(static_cast<std::size_t>(calls));
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) {
    std::this_thread::sleep_until(
        start +
        std::chrono::microseconds(std::int64_t{i} * kBufferFrames * 1'000'000 / kSampleRate));
    const auto before = Clock::now();
    player->RenderAudio(buffer.data(), kBufferFrames);
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    // What the listener has heard: two buffers behind, as SDL queues them.
    framesPlayed = static_cast<std::uint64_t>(std::max(0, i - 1)) * kBufferFrames;
  }
  done = true;
  screen.join();
  std::sort(times.begin(), times.end());
  const auto at = [&times](double share) {
    return times[std::min(times.size() - 1,
                          static_cast<std::size_t>(share * static_cast<double>(times.size())))];
  };
  std::printf("%d callbacks of %d frames, %llu status reads meanwhile\n", calls, kBufferFrames,
              static_cast<unsigned long long>(reads));
  std::printf("callback us: median %.1f  p99 %.1f  p99.9 %.1f  worst %.1f  (buffer lasts %.0f)\n",
              at(0.5), at(0.99), at(0.999), times.back(), kBufferFrames * 1e6 / kSampleRate);
  return 0;
}

}  // namespace
}  // namespace orvesta::sound

int main(int argc, char** argv) {
  return orvesta::sound::Run(argc > 1 ? std::atoi(argv[1]) : 10);
}
