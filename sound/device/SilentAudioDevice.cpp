#include "sound/device/SilentAudioDevice.h"

#include <algorithm>
#include <chrono>
#include <vector>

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

}  // namespace

SilentAudioDevice::~SilentAudioDevice() {
  Close();
}

SoundError SilentAudioDevice::Open() {
  if (thread_.joinable()) {
    return SoundError::kOk;
  }
  stopping_ = false;
  scratch_.assign(kChunkFrames * kOutputChannels, 0);
  thread_ = std::thread([this] { Run(); });
  return SoundError::kOk;
}

void SilentAudioDevice::Close() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    source_ = nullptr;
  }
  wake_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void SilentAudioDevice::Attach(AudioSource* source) {
  std::lock_guard lock(mutex_);
  source_ = source;
  attachedAtNanos_ = NowNanos();
  framesPlayed_ = 0;
}

void SilentAudioDevice::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, kWakeInterval);
    if (stopping_ || source_ == nullptr) {
      continue;
    }
    const std::uint64_t elapsed = NowNanos() - attachedAtNanos_;
    RenderDue(elapsed * kSampleRate / 1'000'000'000ULL);
  }
}

// Runs with the mutex held, so Attach waits until the source is no longer in use.
void SilentAudioDevice::RenderDue(std::uint64_t dueFrames) {
  while (framesPlayed_.load() < dueFrames) {
    const int frames =
        static_cast<int>(std::min<std::uint64_t>(kChunkFrames, dueFrames - framesPlayed_.load()));
    source_->RenderAudio(scratch_.data(), frames);
    framesPlayed_ += static_cast<std::uint64_t>(frames);
  }
}

}  // namespace orvesta::sound::device
