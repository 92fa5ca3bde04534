#pragma once
// The device used when no sound card opens: it pulls frames from the source in real time on
// its own thread and throws them away, so a song still plays (silently) at its own pace and
// ends by itself.
//
// The thread renders without a lock, and the program never waits for it unbounded: a source
// whose render does not come back (a song stuck inside a tick) is given up after a bound, and
// stays with the thread, and the thread with what it reaches, for the rest of the run.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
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
  bool SourceStuck() const override { return stuck_; }
  std::uint64_t FramesPlayed() const override { return shared_->framesPlayed.load(); }
  const char* Name() const override { return "silent"; }

  // What the thread reaches: shared with it, so it outlives a device whose thread is stuck.
  struct Shared {
    std::mutex mutex;  // the wake-up and the stop only; never held while rendering
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<AudioSource*> source{nullptr};
    std::atomic<std::uint64_t> attachedAtNanos{0};
    std::atomic<std::uint64_t> framesPlayed{0};
    // Odd while the thread renders: Attach waits for it to be even again, or to move on.
    std::atomic<std::uint64_t> renders{0};
    std::atomic<bool> ended{false};
    std::vector<std::int16_t> scratch;  // made once, so rendering never allocates
  };

 private:
  std::thread thread_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  bool stuck_ = false;
};

}  // namespace orvesta::sound::device
