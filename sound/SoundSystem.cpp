#include "sound/SoundSystem.h"

#include <algorithm>
#include <vector>

#include "sound/Player.h"
#include "sound/device/AudioDevice.h"
#include "sound/s3m/S3mReader.h"
#include "sound/st3/SongFlow.h"

namespace orvesta::sound {
namespace {

// What a device's thread may go on rendering for good (a player whose tick never came back,
// and the module it reads) is never freed: it is kept here, reachable, to the end of the run.
void KeepForGood(std::shared_ptr<const void> kept) {
  static auto& keptForGood = *new std::vector<std::shared_ptr<const void>>;
  keptForGood.push_back(std::move(kept));
}

}  // namespace

struct SoundSystem::Impl {
  device::AudioDeviceFactory deviceFactory;
  std::unique_ptr<device::AudioDevice> device;
  std::unique_ptr<Player> player;
  const s3m::Module* playingModule = nullptr;
  std::vector<const s3m::Module*> stuckModules;  // read by players kept for good
  st3::RuleChoice rules = st3::RuleChoice::kAsWritten;

  // False when the device's thread did not let go of the player: it is kept for good, and
  // the device plays nothing more.
  bool Stop() {
    bool letGo = true;
    if (device) {
      device->Attach(nullptr);
      if (device->SourceStuck() && player) {
        KeepForGood(std::shared_ptr<const Player>(std::move(player)));
        if (playingModule != nullptr) stuckModules.push_back(playingModule);
        letGo = false;
      }
    }
    player.reset();
    playingModule = nullptr;
    return letGo;
  }
  std::uint64_t FramesPlayed() const { return device ? device->FramesPlayed() : 0; }
};

SoundSystem::SoundSystem(device::AudioDeviceFactory deviceFactory)
    : impl_(std::make_unique<Impl>()) {
  impl_->deviceFactory = std::move(deviceFactory);
}

SoundSystem::~SoundSystem() {
  SoundClose();
}

// The settings are fixed (44100 Hz, 16-bit stereo, the device the factory finds), so there is
// nothing to choose here; the operation stays for the calling order the driver follows.
SoundError SoundSystem::SoundSetDefaults() {
  return SoundError::kOk;
}

SoundError SoundSystem::SoundInit() {
  if (impl_->device) {
    return SoundError::kOk;
  }
  std::unique_ptr<device::AudioDevice> device =
      impl_->deviceFactory ? impl_->deviceFactory() : nullptr;
  if (!device) {
    return SoundError::kHardwareFailure;
  }
  if (const SoundError error = device->Open(); error != SoundError::kOk) {
    device->Close();
    return error;
  }
  impl_->device = std::move(device);
  return SoundError::kOk;
}

SoundError SoundSystem::LoadModule(const std::filesystem::path& fileName,
                                   std::unique_ptr<s3m::Module>& module) {
  std::string reason;
  return LoadModule(fileName, module, reason);
}

SoundError LoadPlayableModule(const std::filesystem::path& fileName,
                              std::unique_ptr<s3m::Module>& module, std::string& reason) {
  auto loaded = std::make_unique<s3m::Module>();
  if (const SoundError error = s3m::LoadS3mFile(fileName, *loaded, reason);
      error != SoundError::kOk) {
    return error;
  }
  // Our reader checks the layout; there must also be something to play.
  if (!st3::HasPlayableOrder(*loaded)) {
    reason = "damaged S3M module: its order list names no pattern the file holds";
    return SoundError::kInvalidModule;
  }
  module = std::move(loaded);
  return SoundError::kOk;
}

SoundError SoundSystem::LoadModule(const std::filesystem::path& fileName,
                                   std::unique_ptr<s3m::Module>& module, std::string& reason) {
  return LoadPlayableModule(fileName, module, reason);
}

SoundError SoundSystem::LoadModule(s3m::Module&& read, std::unique_ptr<s3m::Module>& module) {
  module = std::make_unique<s3m::Module>(std::move(read));
  return SoundError::kOk;
}

void SoundSystem::ChooseRules(st3::RuleChoice rules) {
  impl_->rules = rules;
}

SoundError SoundSystem::PlayModule(const s3m::Module& module, int /*extraChannels*/) {
  if (!impl_->device) {
    return SoundError::kChannelsNotOpen;
  }
  impl_->Stop();
  std::unique_ptr<Player> player;
  if (const SoundError error = Player::Create(module, player, impl_->rules);
      error != SoundError::kOk) {
    return error;
  }
  impl_->player = std::move(player);
  impl_->playingModule = &module;
  impl_->device->Attach(impl_->player.get());
  return SoundError::kOk;
}

SoundError SoundSystem::GetPlayerStatus(PlayerStatus& status) {
  if (!impl_->player) {
    return SoundError::kChannelsNotOpen;
  }
  impl_->player->ReadStatus(impl_->FramesPlayed(), status);
  return SoundError::kOk;
}

SoundError SoundSystem::SetPlayPosition(int position) {
  if (!impl_->player) {
    return SoundError::kChannelsNotOpen;
  }
  return impl_->player->SetPlayPosition(position);
}

SoundError SoundSystem::SetMasterVolume(int volume) {
  if (!impl_->player) {
    return SoundError::kChannelsNotOpen;
  }
  // Both ends are allowed: 0 and 64 pass, 65 does not.
  if (volume < 0 || volume > 64) {
    return SoundError::kInvalidArguments;
  }
  impl_->player->SetMasterVolume(volume);
  return SoundError::kOk;
}

// With no song playing no channel number is valid, hence this code rather than kChannelsNotOpen.
// The arguments are left to the player to check.
SoundError SoundSystem::SetChannelVolume(int channel, int volume) {
  if (!impl_->player) {
    return SoundError::kInvalidChannelNumber;
  }
  return impl_->player->SetChannelVolume(channel, volume);
}

// In a song of 16 channels 0 to 15 are accepted, and kMaxChannels caps the range. On an error
// panning is left untouched.
SoundError SoundSystem::GetChannelPanning(int channel, std::int16_t& panning) {
  if (!impl_->player || channel < 0 ||
      channel >= std::min<int>(impl_->player->ChannelCount(), kMaxChannels)) {
    return SoundError::kInvalidChannelNumber;
  }
  panning = impl_->player->ChannelPanning(impl_->FramesPlayed(), channel);
  return SoundError::kOk;
}

std::optional<std::uint64_t> SoundSystem::MicrosecondsUntilNextTickHeard() const {
  // The player is tested first: when there is one, the device is there too and needs no test of
  // its own.
  if (!impl_->player || !impl_->device->FramesPlayedMoving()) {
    return std::nullopt;
  }
  return impl_->player->MicrosecondsUntilNextTickHeard(impl_->FramesPlayed());
}

std::optional<std::uint64_t> SoundSystem::MicrosecondsUntilTickAfterNextHeard() const {
  if (!impl_->player || !impl_->device->FramesPlayedMoving()) {
    return std::nullopt;
  }
  return impl_->player->MicrosecondsUntilTickAfterNextHeard(impl_->FramesPlayed());
}

std::optional<std::uint64_t> SoundSystem::MicrosecondsUntilChangeHeard(StatusAlike alike) const {
  if (!impl_->player || !impl_->device->FramesPlayedMoving()) {
    return std::nullopt;
  }
  return impl_->player->MicrosecondsUntilChangeHeard(impl_->FramesPlayed(), alike);
}

std::optional<std::uint64_t> SoundSystem::MicrosecondsUntilTickAfterChangeHeard(
    StatusAlike alike) const {
  if (!impl_->player || !impl_->device->FramesPlayedMoving()) {
    return std::nullopt;
  }
  return impl_->player->MicrosecondsUntilTickAfterChangeHeard(impl_->FramesPlayed(), alike);
}

SoundError SoundSystem::StopModule(const s3m::Module& /*module*/) {
  // A player that never came back from its tick has taken the device with it: the sound is
  // gone as if the card had failed, and the program ends the way it ends for that.
  return impl_->Stop() ? SoundError::kOk : SoundError::kHardwareFailure;
}

SoundError SoundSystem::FreeModule(std::unique_ptr<s3m::Module>& module) {
  // A module still playing is stopped first: the player reads its patterns.
  if (module && impl_->playingModule == module.get()) {
    impl_->Stop();
  }
  if (module && std::find(impl_->stuckModules.begin(), impl_->stuckModules.end(), module.get()) !=
                    impl_->stuckModules.end()) {
    KeepForGood(std::shared_ptr<const s3m::Module>(std::move(module)));
  }
  module.reset();
  return SoundError::kOk;
}

// Can be called again, or before SoundInit, as the destructor may do.
SoundError SoundSystem::SoundClose() {
  impl_->Stop();
  if (impl_->device) {
    impl_->device->Close();
    impl_->device.reset();
  }
  return SoundError::kOk;
}

device::AudioDevice* SoundSystem::Device() {
  return impl_->device.get();
}

}  // namespace orvesta::sound
