// The device of a song on a machine: a file of its own, so a build without SDL (the page)
// leaves it out and brings its own.

#include "sound/SoundSystem.h"
#include "sound/device/SdlAudioDevice.h"
#include "sound/device/SilentAudioDevice.h"

namespace orvesta::sound::device {

AudioDeviceFactory DefaultAudioDeviceFactory() {
  return []() -> std::unique_ptr<AudioDevice> {
    auto sdl = std::make_unique<SdlAudioDevice>();
    if (sdl->Open() == SoundError::kOk) {
      return sdl;
    }
    // Without a sound card the song still plays, silently and at its own pace.
    return std::make_unique<SilentAudioDevice>();
  };
}

}  // namespace orvesta::sound::device
