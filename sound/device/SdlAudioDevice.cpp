#include "sound/device/SdlAudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "sound/HeardClock.h"
#include "sound/device/AlsaMessages.h"
#include "sound/device/BoundedCall.h"

namespace orvesta::sound::device {
namespace {

// 6144 frames (139 ms). What is shown follows the frames heard whatever the size, so the buffer
// only sets how soon a key reaches the sound. Each time PulseAudio asks for more, SDL's thread
// wakes twice, and at 2048 frames those wake-ups cost more processor than all the mixing; at
// 6144 they come about 23 times a second. SDL asks for the whole buffer at once, so a key
// waits up to a buffer for the next ask, then for the 70-90 ms the sound server holds: a
// next-order key is heard 75-220 ms later (median about 140). 2048 frames would make that
// 25-80 ms at twice the processor time of the whole player, the wake-ups again. (SDL takes
// any number of frames, not only powers of two.)
constexpr int kBufferFrames = 6144;

// How long an open or close may take before the device is given up. A sound server that
// answers at all answers well within it; the keys and the ending signals wait no longer.
constexpr std::chrono::milliseconds kAnswerBound{2000};
// SDL's thread comes for sound every 139 ms; one that has not come for this long is stuck in
// its back end, and closing the device would wait for it: the close is not waited for at all.
constexpr std::int64_t kStuckAfterNanos = 500'000'000;

std::int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// SDL's audio subsystem is one per process, so its calls are bounded by one caller for the
// process: no two overlap, and none starts while one given up on still hangs. It is never
// destroyed: its thread of calls holds what SDL and the sound server's library keep per
// thread, to the end of the run.
BoundedCaller& SdlAudioCalls() {
  static BoundedCaller& caller = *new BoundedCaller;
  return caller;
}

void Callback(void* userdata, Uint8* stream, int length) {
  auto& output = *static_cast<SdlAudioDevice::Output*>(userdata);
  const int frames = length / static_cast<int>(sizeof(std::int16_t) * kOutputChannels);
  output.lastWakeNanos = NowNanos();
  output.callbacks.fetch_add(1);
  if (AudioSource* source = output.source.load(); source != nullptr) {
    source->RenderAudio(reinterpret_cast<std::int16_t*>(stream), frames);
    output.framesConsumed += static_cast<std::uint64_t>(frames);
    output.lastCallbackNanos = NowNanos();
  } else {
    std::memset(stream, 0, static_cast<std::size_t>(length));
  }
  output.callbacks.fetch_add(1);
}

struct Opened {
  SDL_AudioDeviceID device = 0;
  int bufferFrames = 0;
};

// Runs on the bounded call's thread.
Opened OpenOutput(SdlAudioDevice::Output& output) {
  SilenceAlsaMessages();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return {};
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kOutputChannels;
  wanted.samples = kBufferFrames;
  wanted.callback = &Callback;
  wanted.userdata = &output;
  SDL_AudioSpec obtained{};
  output.lastWakeNanos = NowNanos();
  // No changes allowed: SDL converts whatever the hardware wants, so the player always mixes
  // at 44100 Hz stereo and its frame counts stay in one clock.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return {};
  }
  SDL_PauseAudioDevice(device, 0);
  return {device, obtained.samples};
}

// Runs on the bounded call's thread.
void CloseOutput(SDL_AudioDeviceID device) {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

SdlAudioDevice::~SdlAudioDevice() {
  Close();
}

SoundError SdlAudioDevice::Open() {
  if (device_ != 0) {
    return SoundError::kOk;
  }
  auto opened = std::make_shared<Opened>();
  const BoundedCaller::Outcome outcome =
      SdlAudioCalls().Call([opened, output = output_] { *opened = OpenOutput(*output); },
                           // Opened after all, too late: nobody plays through it.
                           [opened] { CloseOutput(opened->device); }, kAnswerBound);
  if (outcome != BoundedCaller::Outcome::kAnswered || opened->device == 0) {
    return SoundError::kHardwareFailure;
  }
  device_ = opened->device;
  output_->bufferFrames = opened->bufferFrames;
  return SoundError::kOk;
}

void SdlAudioDevice::Close() {
  if (device_ == 0) {
    return;
  }
  Attach(nullptr);
  const SDL_AudioDeviceID device = std::exchange(device_, 0);
  const bool stuck = sourceStuck_ || NowNanos() - output_->lastWakeNanos.load() > kStuckAfterNanos;
  const BoundedCaller::Outcome outcome =
      SdlAudioCalls().Call([device, output = output_] { CloseOutput(device); }, {},
                           stuck ? std::chrono::milliseconds{0} : kAnswerBound);
  if (outcome == BoundedCaller::Outcome::kRefused) {
    // Never closed, so SDL may come for sound at any time: what it reaches stays for good.
    new std::shared_ptr<Output>(output_);
  }
}

void SdlAudioDevice::Attach(AudioSource* source) {
  // Not SDL's device lock: SDL holds it for the whole callback, so a source whose render
  // never comes back would hold the program with it. The callback counts itself in and out
  // instead, and a callback that started before the old source was taken away is waited for
  // at most the bound.
  output_->source = nullptr;
  const std::uint64_t callbacks = output_->callbacks.load();
  if (!sourceStuck_ && callbacks % 2 == 1) {
    sourceStuck_ = !WaitAtMost(kLetGoBound, [&] { return output_->callbacks.load() != callbacks; });
  }
  output_->framesConsumed = 0;
  output_->lastCallbackNanos = NowNanos();
  lastReported_ = 0;
  output_->source = source;
}

// SDL does not say how much is still queued in front of the listener: the estimate comes from
// the frames consumed and the time since the last callback (FramesHeard), and never goes back
// even when two threads ask at once.
std::uint64_t SdlAudioDevice::FramesPlayed() const {
  const CallbackClock clock = Clock();
  const std::uint64_t estimate = FramesHeard(clock);
  std::uint64_t previous = clock.lastReported;
  while (estimate > previous && !lastReported_.compare_exchange_weak(previous, estimate)) {
  }
  return std::max(previous, estimate);
}

bool SdlAudioDevice::FramesPlayedMoving() const {
  return FramesHeardMoving(Clock());
}

CallbackClock SdlAudioDevice::Clock() const {
  return {output_->framesConsumed.load(), static_cast<std::uint64_t>(output_->bufferFrames.load()),
          NowNanos() - output_->lastCallbackNanos.load(), lastReported_.load()};
}

}  // namespace orvesta::sound::device
