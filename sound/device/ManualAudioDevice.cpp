/*
 * Keeps two counts, frames heard and frames rendered, which differ after an Advance by the frames
 * ahead. One mutex covers both and the source, so Attach waits out a render in progress.
 */
#include "sound/device/ManualAudioDevice.h"

namespace orvesta::sound::device {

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
  framesPlayed_ = 0;
  framesRendered_ = 0;
}

std::uint64_t ManualAudioDevice::FramesPlayed() const {
  std::lock_guard lock(mutex_);
  return framesPlayed_;
}

void ManualAudioDevice::Advance(int frames) {
  std::lock_guard lock(mutex_);
  if (source_ == nullptr || frames <= 0) {
    return;
  }
  framesPlayed_ += static_cast<std::uint64_t>(frames);
  const std::uint64_t wanted = framesPlayed_ + static_cast<std::uint64_t>(options_.framesAhead);
  // With 50 frames ahead, a first Advance(100) renders 150 and a second renders 100: the lead is
  // filled once per Attach.
  const auto count = static_cast<int>(wanted - framesRendered_);
  buffer_.assign(static_cast<std::size_t>(count) * kOutputChannels, 0);
  // The lock is held here and is not recursive, so a render must not call Attach, Advance or
  // FramesPlayed.
  source_->RenderAudio(buffer_.data(), count);
  framesRendered_ = wanted;
  if (options_.keepSamples) {
    samples_.insert(samples_.end(), buffer_.begin(), buffer_.end());
  }
}

}  // namespace orvesta::sound::device
