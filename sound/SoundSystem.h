#pragma once
// The sound system as the driver steers it: settings, a device per song, loading, playing and
// querying a module. Every operation returns a SoundError; the driver decides what a failure
// means (the start-up and stopping operations end the program, the per-pass ones are ignored).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sound/PlayerStatus.h"
#include "sound/SoundError.h"
#include "sound/s3m/Module.h"
#include "sound/st3/Writer.h"

namespace orvesta::sound {

namespace device {

class AudioDevice;

// Makes the device for one song. The default tries SDL audio and falls back to a silent
// device that plays on in real time.
using AudioDeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;
AudioDeviceFactory DefaultAudioDeviceFactory();

}  // namespace device

// Reads an S3M file and checks there is a song in it to play: what LoadModule does, for a
// caller that needs no sound system (a play list's check, a render to a file). On a failure
// `reason` says what is wrong in words for the listener.
SoundError LoadPlayableModule(const std::filesystem::path& fileName,
                              std::unique_ptr<s3m::Module>& module, std::string& reason);

class SoundSystem {
 public:
  explicit SoundSystem(
      device::AudioDeviceFactory deviceFactory = device::DefaultAudioDeviceFactory());
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  SoundError SoundSetDefaults();
  // The rules every module is played by from its next PlayModule on: those of the tracker
  // that saved it (the default), or Scream Tracker 3's.
  void ChooseRules(st3::RuleChoice rules);
  SoundError SoundInit();
  SoundError LoadModule(const std::filesystem::path& fileName,
                        std::unique_ptr<s3m::Module>& module);
  // The same, with what is wrong with a file that does not load in words for the listener.
  SoundError LoadModule(const std::filesystem::path& fileName, std::unique_ptr<s3m::Module>& module,
                        std::string& reason);
  // A module an earlier LoadModule read (a play list's check): the playback takes it as it was
  // read and checked, so the file is neither read twice nor swapped for another in between.
  SoundError LoadModule(s3m::Module&& read, std::unique_ptr<s3m::Module>& module);
  SoundError PlayModule(const s3m::Module& module, int extraChannels);
  SoundError GetPlayerStatus(PlayerStatus& status);
  SoundError SetPlayPosition(int position);
  SoundError SetMasterVolume(int volume);
  SoundError SetChannelVolume(int channel, int volume);
  SoundError GetChannelPanning(int channel, std::int16_t& panning);
  // How long the caller may rest before the listener hears the next tick (whose status
  // GetPlayerStatus will then give): microseconds from now, from the device's frames played
  // and the queued ticks' first frames at 44100 Hz, 0 when it is due already; nullopt when no
  // song plays, or when the device's count of frames played stands still (before its output
  // starts, or with a callback late), so no time can be told. Lock-free; call it from the
  // thread that calls GetPlayerStatus.
  std::optional<std::uint64_t> MicrosecondsUntilNextTickHeard() const;
  // The same for the tick after that one; nullopt also while it is not rendered yet.
  std::optional<std::uint64_t> MicrosecondsUntilTickAfterNextHeard() const;
  // The two above, passing over the ticks that bring the caller nothing new: the pannings of
  // the tick GetPlayerStatus gave last, and a status `alike` to that one's. A caller that
  // shows no more than `alike` looks at may rest through them.
  std::optional<std::uint64_t> MicrosecondsUntilChangeHeard(StatusAlike alike) const;
  std::optional<std::uint64_t> MicrosecondsUntilTickAfterChangeHeard(StatusAlike alike) const;
  // kHardwareFailure when the device's thread does not let go of the player within a bound
  // (a tick that never ends): the player and its module are then kept for good, since that
  // thread may still read them, and the device plays nothing more.
  SoundError StopModule(const s3m::Module& module);
  SoundError FreeModule(std::unique_ptr<s3m::Module>& module);
  SoundError SoundClose();

  // The device of the current song, or null (tests reach a hand-advanced device this way).
  device::AudioDevice* Device();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvesta::sound
