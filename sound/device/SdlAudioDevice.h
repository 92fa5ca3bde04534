#pragma once
// Sound through SDL2 audio at 44100 Hz, signed 16-bit stereo, with a short buffer so the screen
// never trails the sound by much. SDL_AUDIODRIVER chooses the back end as usual.
//
// Opening and closing go through SDL to a sound server that may have stopped answering (a
// stopped or hung server leaves SDL waiting in its poll for ever), so both are made with a
// bound: a device that does not answer in time is given up and left to SDL, and the song goes
// on, or ends, without it. Keys, the screen and the ending signals never wait longer.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "sound/HeardClock.h"
#include "sound/device/AudioDevice.h"

namespace orvesta::sound::device {

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice() = default;
  ~SdlAudioDevice() override;

  // Fails with a hardware failure when SDL has no audio device to give, or its back end does
  // not answer within the bound (or has not answered an earlier call yet).
  SoundError Open() override;
  void Close() override;
  void Attach(AudioSource* source) override;
  bool SourceStuck() const override { return sourceStuck_; }
  std::uint64_t FramesPlayed() const override;
  bool FramesPlayedMoving() const override;
  const char* Name() const override { return "sdl"; }

  // What SDL's audio thread reaches through the callback. The calls that open and close the
  // device hold it too, so it outlives a device whose close was given up on.
  struct Output {
    std::atomic<AudioSource*> source{nullptr};
    // Odd while a callback runs: Attach waits for it to be even again, or to move on.
    std::atomic<std::uint64_t> callbacks{0};
    std::atomic<int> bufferFrames{0};
    std::atomic<std::uint64_t> framesConsumed{0};
    std::atomic<std::int64_t> lastCallbackNanos{0};
    // Every callback, with a source or without: how long since SDL's thread last came for
    // sound tells whether it still runs.
    std::atomic<std::int64_t> lastWakeNanos{0};
  };

 private:
  CallbackClock Clock() const;

  std::shared_ptr<Output> output_ = std::make_shared<Output>();
  SDL_AudioDeviceID device_ = 0;
  bool sourceStuck_ = false;
  mutable std::atomic<std::uint64_t> lastReported_{0};
};

}  // namespace orvesta::sound::device
