#include "sound/SdlAudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "sound/HeardClock.h"

namespace orvesta::sound {
namespace {

// 2048 frames (46 ms). What is shown follows the frames heard whatever the size, so the buffer
// only sets how soon a key reaches the sound; half the size costs the sound server twice the
// wake-ups for no gain a listener hears.
constexpr int kBufferFrames = 2048;

std::int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

SdlAudioDevice::~SdlAudioDevice() {
  Close();
}

SoundError SdlAudioDevice::Open() {
  if (device_ != 0) {
    return SoundError::kOk;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return SoundError::kHardwareFailure;
  }
  subsystemStarted_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kOutputChannels;
  wanted.samples = kBufferFrames;
  wanted.callback = &SdlAudioDevice::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts whatever the hardware wants, so the player always mixes
  // at 44100 Hz stereo and its frame counts stay in one clock.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    Close();
    return SoundError::kHardwareFailure;
  }
  bufferFrames_ = obtained.samples;
  SDL_PauseAudioDevice(device_, 0);
  return SoundError::kOk;
}

void SdlAudioDevice::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  source_ = nullptr;
  if (subsystemStarted_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted_ = false;
  }
}

void SdlAudioDevice::Attach(AudioSource* source) {
  if (device_ != 0) {
    SDL_LockAudioDevice(device_);
  }
  source_ = source;
  framesConsumed_ = 0;
  lastCallbackNanos_ = NowNanos();
  lastReported_ = 0;
  if (device_ != 0) {
    SDL_UnlockAudioDevice(device_);
  }
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int length) {
  const int frames = length / static_cast<int>(sizeof(std::int16_t) * kOutputChannels);
  static_cast<SdlAudioDevice*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream), frames);
}

void SdlAudioDevice::Fill(std::int16_t* samples, int frames) {
  if (source_ == nullptr) {
    std::memset(samples, 0, static_cast<std::size_t>(frames) * kOutputChannels * 2);
    return;
  }
  source_->RenderAudio(samples, frames);
  framesConsumed_ += static_cast<std::uint64_t>(frames);
  lastCallbackNanos_ = NowNanos();
}

// SDL does not say how much is still queued in front of the listener: the estimate comes from
// the frames consumed and the time since the last callback (FramesHeard), and never goes back
// even when two threads ask at once.
std::uint64_t SdlAudioDevice::FramesPlayed() const {
  const CallbackClock clock{framesConsumed_.load(), static_cast<std::uint64_t>(bufferFrames_),
                            NowNanos() - lastCallbackNanos_.load(), lastReported_.load()};
  const std::uint64_t estimate = FramesHeard(clock);
  std::uint64_t previous = clock.lastReported;
  while (estimate > previous && !lastReported_.compare_exchange_weak(previous, estimate)) {
  }
  return std::max(previous, estimate);
}

}  // namespace orvesta::sound
