/*
 * Plays sound only when Advance is called, which pulls frames from the attached source and counts
 * them under a mutex.
 */
#include "sound/ManualAudioDevice.h"

namespace orvesta::sound {

SoundError ManualAudioDevice::Open() {
  if (options_.failOpen) {
    return SoundError::kHardwareFailure;
  }
  open_ = true;
  return SoundError::kOk;
}

void ManualAudioDevice::Close() {
  Attach(nullptr);
  open_ = false;
}

void ManualAudioDevice::Attach(AudioSource* source) {
  std::lock_guard lock(mutex_);
  source_ = source;
  // The count belongs to one attachment and restarts with each.
  framesPlayed_ = 0;
}

std::uint64_t ManualAudioDevice::FramesPlayed() const {
  std::lock_guard lock(mutex_);
  return framesPlayed_;
}

void ManualAudioDevice::Advance(int frames) {
  // Held while the source renders, so once Attach returns the previous source is no longer in use.
  std::lock_guard lock(mutex_);
  if (source_ == nullptr || frames <= 0) {
    return;
  }
  buffer_.assign(static_cast<std::size_t>(frames) * kOutputChannels, 0);
  source_->RenderAudio(buffer_.data(), frames);
  framesPlayed_ += static_cast<std::uint64_t>(frames);
  if (options_.keepSamples) {
    samples_.insert(samples_.end(), buffer_.begin(), buffer_.end());
  }
}

}  // namespace orvesta::sound
