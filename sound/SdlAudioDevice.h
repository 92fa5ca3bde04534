#pragma once
// Sound through SDL2 audio at 44100 Hz, signed 16-bit stereo, with a short buffer so the screen
// never trails the sound by much. SDL_AUDIODRIVER chooses the back end as usual.

#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "sound/AudioDevice.h"

namespace orvesta::sound {

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice() = default;
  ~SdlAudioDevice() override;

  // Fails with a hardware failure when SDL has no audio device to give.
  SoundError Open() override;
  void Close() override;
  void Attach(AudioSource* source) override;
  std::uint64_t FramesPlayed() const override;
  const char* Name() const override { return "sdl"; }

 private:
  static void Callback(void* self, Uint8* stream, int length);
  void Fill(std::int16_t* samples, int frames);

  SDL_AudioDeviceID device_ = 0;
  bool subsystemStarted_ = false;
  int bufferFrames_ = 0;
  AudioSource* source_ = nullptr;  // guarded by SDL's device lock
  std::atomic<std::uint64_t> framesConsumed_{0};
  std::atomic<std::int64_t> lastCallbackNanos_{0};
  mutable std::atomic<std::uint64_t> lastReported_{0};
};

}  // namespace orvesta::sound
