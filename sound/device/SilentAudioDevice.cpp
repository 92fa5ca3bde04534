#include "sound/device/SilentAudioDevice.h"

#include <algorithm>
#include <chrono>

namespace orvesta::sound::device {
namespace {

// About a quarter of a tick at the fastest tempo: the status records stay fresh without the
// thread waking more often than it needs to.
constexpr auto kWakeInterval = std::chrono::milliseconds(2);
constexpr int kChunkFrames = 1024;

std::uint64_t NowNanos() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

void RenderDue(SilentAudioDevice::Shared& shared) {
  AudioSource* source = shared.source.load();
  if (source == nullptr) return;
  const std::uint64_t elapsed = NowNanos() - shared.attachedAtNanos.load();
  const std::uint64_t dueFrames = elapsed * kSampleRate / 1'000'000'000ULL;
  while (shared.framesPlayed.load() < dueFrames) {
    const int frames = static_cast<int>(
        std::min<std::uint64_t>(kChunkFrames, dueFrames - shared.framesPlayed.load()));
    source->RenderAudio(shared.scratch.data(), frames);
    shared.framesPlayed += static_cast<std::uint64_t>(frames);
  }
}

void Run(const std::shared_ptr<SilentAudioDevice::Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  while (!shared->stopping) {
    shared->wake.wait_for(lock, kWakeInterval);
    if (shared->stopping) break;
    lock.unlock();
    shared->renders.fetch_add(1);
    RenderDue(*shared);
    shared->renders.fetch_add(1);
    lock.lock();
  }
  shared->ended = true;
  lock.unlock();
  shared->wake.notify_all();
}

}  // namespace

SilentAudioDevice::~SilentAudioDevice() {
  Close();
}

SoundError SilentAudioDevice::Open() {
  if (thread_.joinable()) {
    return SoundError::kOk;
  }
  shared_ = std::make_shared<Shared>();
  shared_->scratch.assign(kChunkFrames * kOutputChannels, 0);
  stuck_ = false;
  thread_ = std::thread([shared = shared_] { Run(shared); });
  return SoundError::kOk;
}

void SilentAudioDevice::Close() {
  if (!thread_.joinable()) return;
  shared_->source = nullptr;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->wake.notify_all();
  // A thread stuck in a render never comes back: it is left, with what it holds.
  if (!stuck_ && WaitAtMost(kLetGoBound, [&] { return shared_->ended.load(); })) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void SilentAudioDevice::Attach(AudioSource* source) {
  shared_->source = nullptr;
  // A render that began before the line above may still be using the old source.
  const std::uint64_t renders = shared_->renders.load();
  if (!stuck_ && renders % 2 == 1) {
    stuck_ = !WaitAtMost(kLetGoBound, [&] { return shared_->renders.load() != renders; });
  }
  shared_->attachedAtNanos = NowNanos();
  shared_->framesPlayed = 0;
  shared_->source = source;
}

}  // namespace orvesta::sound::device
