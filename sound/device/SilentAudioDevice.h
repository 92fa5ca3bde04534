#pragma once
// The device used when no sound card opens: it pulls frames from the source in real time on
// its own thread and throws them away, so a song still plays (silently) at its own pace and
// ends by itself.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/device/AudioDevice.h"

namespace orvesta::sound::device {

class SilentAudioDevice : public AudioDevice {
 public:
  SilentAudioDevice() = default;
  ~SilentAudioDevice() override;

  SoundError Open() override;
  void Close() override;
  void Attach(AudioSource* source) override;
  std::uint64_t FramesPlayed() const override { return framesPlayed_.load(); }
  const char* Name() const override { return "silent"; }

 private:
  void Run();
  void RenderDue(std::uint64_t dueFrames);

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  AudioSource* source_ = nullptr;
  std::uint64_t attachedAtNanos_ = 0;
  std::atomic<std::uint64_t> framesPlayed_{0};
  std::vector<std::int16_t> scratch_;  // made once, so rendering never allocates
};

}  // namespace orvesta::sound::device
