#include "web/WebAudioDevice.h"

#include "web/PageBridge.h"

namespace orvesta::web {
namespace {

// How far ahead of the listener the page is kept: more than the longest stretch the program
// works without resting (loading a song, composing a screen), less than a delay anyone would
// notice between a key and its sound.
constexpr std::uint64_t kFramesAhead = sound::kSampleRate / 4;
constexpr int kChunkFrames = 1024;

}  // namespace

void SoundFeed::TopUp() {
  if (device_) device_->TopUp();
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
  for (std::uint64_t queued = SoundFramesQueued(); queued < kFramesAhead; queued += kChunkFrames) {
    source_->RenderAudio(chunk_.data(), kChunkFrames);
    QueueSound(chunk_.data(), kChunkFrames);
  }
}

}  // namespace orvesta::web
