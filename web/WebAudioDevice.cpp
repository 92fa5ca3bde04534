#include "web/WebAudioDevice.h"

#include "web/PageBridge.h"

namespace orvesta::web {
namespace {

// How far ahead of the listener the page is kept: more than the longest stretch the program
// works without resting (loading a song, composing a screen), less than a delay anyone would
// notice between a key and its sound.
constexpr std::uint64_t kFramesAhead = sound::kSampleRate * 3 / 10;
constexpr int kChunkFrames = 1024;
// A rest ends for a top-up while this much is still queued: a browser that wakes the page late
// (a busy tab, a slow frame) still finds sound to play.
constexpr std::uint64_t kFramesLowWater = sound::kSampleRate / 5;

}  // namespace

void SoundFeed::TopUp() {
  if (device_) device_->TopUp();
}

bool SoundFeed::Playing() const {
  return device_ != nullptr && device_->Attached();
}

std::uint64_t SoundFeed::MicrosecondsUntilTopUp() const {
  return device_ ? device_->MicrosecondsUntilTopUp() : UINT64_MAX;
}

WebAudioDevice::WebAudioDevice(SoundFeed& feed)
    : feed_(feed), chunk_(static_cast<std::size_t>(kChunkFrames) * sound::kOutputChannels) {
  feed_.device_ = this;
}

WebAudioDevice::~WebAudioDevice() {
  Close();
  if (feed_.device_ == this) feed_.device_ = nullptr;
}

sound::SoundError WebAudioDevice::Open() {
  OpenSound();
  return sound::SoundError::kOk;
}

void WebAudioDevice::Close() {
  Attach(nullptr);
}

void WebAudioDevice::Attach(sound::device::AudioSource* source) {
  if (source == nullptr && source_ == nullptr) return;
  source_ = source;
  RestartSound(source != nullptr);
  TopUp();
}

std::uint64_t WebAudioDevice::FramesPlayed() const {
  return source_ ? SoundFramesHeard() : 0;
}

void WebAudioDevice::TopUp() {
  if (!source_) return;
  // Only once the queue is down to its low water, then up to the full amount at once: a few
  // larger top-ups cost the page fewer turns and messages than one chunk at every rest.
  std::uint64_t queued = SoundFramesQueued();
  if (queued > kFramesLowWater) return;
  for (; queued < kFramesAhead; queued += kChunkFrames) {
    source_->RenderAudio(chunk_.data(), kChunkFrames);
    QueueSound(chunk_.data(), kChunkFrames);
  }
}

std::uint64_t WebAudioDevice::MicrosecondsUntilTopUp() const {
  if (!source_) return UINT64_MAX;
  const std::uint64_t queued = SoundFramesQueued();
  if (queued <= kFramesLowWater) return 0;
  return (queued - kFramesLowWater) * 1'000'000 / sound::kSampleRate;
}

}  // namespace orvesta::web
