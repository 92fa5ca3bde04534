#pragma once
// A device that tests advance by hand: nothing plays until Advance, which renders the frames at
// once on the caller's thread and counts them as heard.

#include <cstdint>
#include <mutex>
#include <vector>

#include "sound/device/AudioDevice.h"

namespace orvesta::sound::device {

class ManualAudioDevice : public AudioDevice {
 public:
  struct Options {
    bool keepSamples = false;  // keep every rendered sample for inspection
    bool failOpen = false;     // Open reports a hardware failure, as a missing card would
    // Frames rendered beyond those heard, as a real device's buffer holds them.
    int framesAhead = 0;
  };
  ManualAudioDevice() : ManualAudioDevice(Options{}) {}
  explicit ManualAudioDevice(Options options) : options_(options) {}

  SoundError Open() override;
  void Close() override;
  void Attach(AudioSource* source) override;
  std::uint64_t FramesPlayed() const override;
  const char* Name() const override { return "manual"; }

  // The listener hears this many more frames; the source renders as many (nothing without a
  // source), and first fills the frames ahead.
  void Advance(int frames);
  bool IsOpen() const { return open_; }
  const std::vector<std::int16_t>& Samples() const { return samples_; }
  void ClearSamples() { samples_.clear(); }

 private:
  Options options_;
  mutable std::mutex mutex_;
  AudioSource* source_ = nullptr;
  bool open_ = false;
  std::uint64_t framesPlayed_ = 0;
  std::uint64_t framesRendered_ = 0;
  std::vector<std::int16_t> buffer_;
  std::vector<std::int16_t> samples_;
};

}  // namespace orvesta::sound::device
