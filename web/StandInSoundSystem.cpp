// The sound system of the page until the player itself builds for the web: the real S3M reader
// checks and loads the songs (so a damaged file gets the program's own message), and playback
// is silence that runs at the song's starting pace, so the player screen counts its rows and
// positions as the song would.

#include <algorithm>

#include "sound/AudioDevice.h"
#include "sound/S3mReader.h"
#include "sound/SoundSystem.h"

namespace orvesta::sound {
namespace {

// Positions and rows are worked out as if a pattern always ran its full 64 rows.
constexpr int kStandInPatternRows = 64;

// Silence, counted: the device pulls it and reports what was heard, as it does for a song.
class SilentSong final : public AudioSource {
 public:
  // A frame holds one sample for each output channel, so the whole interleaved buffer is cleared.
  void RenderAudio(std::int16_t* samples, int frames) override {
    std::fill(samples, samples + static_cast<std::ptrdiff_t>(frames) * kOutputChannels,
              std::int16_t{0});
  }
};

}  // namespace

// No timer runs here: the song's place is worked out on demand from the frames the device says
// were heard, plus an offset set by jumps.
struct SoundSystem::Impl {
  AudioDeviceFactory deviceFactory;
  std::unique_ptr<AudioDevice> device;
  SilentSong song;
  // Borrowed from the caller, and null when nothing plays. TickFrames reads through it without a
  // check, so callers test it first.
  const Module* playingModule = nullptr;
  // Ticks added to those heard, so that a jump moves the position without touching the device.
  std::uint64_t positionOffsetTicks = 0;

  // Leaves the device open, so another song can start without a new SoundInit.
  void Stop() {
    if (device) device->Attach(nullptr);
    playingModule = nullptr;
  }
  int TickFrames() const {
    // A tick lasts 2.5 / tempo seconds: at tempo 125 that is a fiftieth of a second of frames. The
    // floor of 32 also keeps a tempo of 0 from dividing by zero.
    const int tempo = std::max<int>(playingModule->initialTempo, 32);
    return kSampleRate * 5 / (2 * tempo);
  }
  std::uint64_t TicksHeard() const {
    return (device ? device->FramesPlayed() : 0) / static_cast<std::uint64_t>(TickFrames()) +
           positionOffsetTicks;
  }
};

// An empty factory, with which SoundInit reports a hardware failure.
AudioDeviceFactory DefaultAudioDeviceFactory() {
  return {};
}

SoundSystem::SoundSystem(AudioDeviceFactory deviceFactory) : impl_(std::make_unique<Impl>()) {
  impl_->deviceFactory = std::move(deviceFactory);
}

SoundSystem::~SoundSystem() {
  SoundClose();
}

SoundError SoundSystem::SoundSetDefaults() {
  return SoundError::kOk;
}

SoundError SoundSystem::SoundInit() {
  // A second call keeps the device already open.
  if (impl_->device) return SoundError::kOk;
  std::unique_ptr<AudioDevice> device = impl_->deviceFactory ? impl_->deviceFactory() : nullptr;
  if (!device) return SoundError::kHardwareFailure;
  if (const SoundError error = device->Open(); error != SoundError::kOk) {
    device->Close();
    return error;
  }
  // Stored only once it has opened, so after a failure the next call tries afresh.
  impl_->device = std::move(device);
  return SoundError::kOk;
}

SoundError SoundSystem::LoadModule(const std::filesystem::path& fileName,
                                   std::unique_ptr<Module>& module) {
  auto loaded = std::make_unique<Module>();
  // Reading into a fresh module leaves the caller's own untouched when loading fails.
  if (const SoundError error = LoadS3mFile(fileName, *loaded); error != SoundError::kOk) {
    return error;
  }
  // The status calculation divides by the song's length in rows, which must not be 0.
  if (loaded->songLength == 0) return SoundError::kInvalidModule;
  module = std::move(loaded);
  return SoundError::kOk;
}

SoundError SoundSystem::PlayModule(const Module& module, int /*extraChannels*/) {
  if (!impl_->device) return SoundError::kChannelsNotOpen;
  impl_->Stop();
  // Only the address is kept, so the module must outlive its playing.
  impl_->playingModule = &module;
  impl_->positionOffsetTicks = 0;
  impl_->device->Attach(&impl_->song);
  return SoundError::kOk;
}

// With speed 6 and a song of 2 positions, 900 ticks make 150 rows. The song has 128, so this
// reports loop count 1, position 0 and row 22.
SoundError SoundSystem::GetPlayerStatus(PlayerStatus& status) {
  const Module* module = impl_->playingModule;
  if (!module) return SoundError::kChannelsNotOpen;
  const std::uint64_t speed = std::max<std::uint64_t>(module->initialSpeed, 1);
  const std::uint64_t rows = impl_->TicksHeard() / speed;
  const std::uint64_t songRows = std::uint64_t{module->songLength} * kStandInPatternRows;
  status = PlayerStatus{};
  status.channelCount = module->channelCount;
  status.speed = static_cast<std::uint16_t>(speed);
  status.tempo = module->initialTempo;
  status.position = static_cast<std::uint16_t>(rows % songRows / kStandInPatternRows);
  status.pattern = module->orders[status.position];
  status.row = static_cast<std::uint16_t>(rows % kStandInPatternRows);
  status.newRow = status.row;
  status.loopCount = static_cast<std::uint16_t>(rows / songRows);
  return SoundError::kOk;
}

SoundError SoundSystem::SetPlayPosition(int position) {
  const Module* module = impl_->playingModule;
  if (!module) return SoundError::kChannelsNotOpen;
  if (position < 0 || position >= module->songLength) return SoundError::kInvalidArguments;
  const std::uint64_t speed = std::max<std::uint64_t>(module->initialSpeed, 1);
  // Taking off the old offset leaves the ticks the device itself counted, so a new jump replaces
  // the last one instead of adding to it. Position 2 at speed 6 is tick 768; with 500 heard, the
  // offset becomes 268.
  const std::uint64_t heard = impl_->TicksHeard() - impl_->positionOffsetTicks;
  const std::uint64_t wanted = std::uint64_t(position) * kStandInPatternRows * speed;
  impl_->positionOffsetTicks = wanted >= heard ? wanted - heard : 0;
  return SoundError::kOk;
}

SoundError SoundSystem::SetMasterVolume(int volume) {
  if (!impl_->playingModule) return SoundError::kChannelsNotOpen;
  // The volume is checked against 0 to 64, both allowed, but not kept, as silence has no loudness.
  return volume < 0 || volume > 64 ? SoundError::kInvalidArguments : SoundError::kOk;
}

SoundError SoundSystem::SetChannelVolume(int channel, int /*volume*/) {
  if (!impl_->playingModule || channel < 0 || channel >= impl_->playingModule->channelCount) {
    return SoundError::kInvalidChannelNumber;
  }
  return SoundError::kOk;
}

SoundError SoundSystem::GetChannelPanning(int channel, std::int16_t& panning) {
  if (!impl_->playingModule || channel < 0 || channel >= impl_->playingModule->channelCount) {
    return SoundError::kInvalidChannelNumber;
  }
  panning = 0;
  return SoundError::kOk;
}

std::optional<std::uint64_t> SoundSystem::MicrosecondsUntilNextTickHeard() const {
  if (!impl_->playingModule) return std::nullopt;
  const auto tickFrames = static_cast<std::uint64_t>(impl_->TickFrames());
  const std::uint64_t frames = impl_->device ? impl_->device->FramesPlayed() : 0;
  // On a tick boundary this gives a whole tick, not 0. With ticks of 882 frames and 1000 heard,
  // 118 frames remain.
  return (tickFrames - frames % tickFrames) * 1'000'000 / kSampleRate;
}

// Stops whatever is playing, whichever module is passed.
SoundError SoundSystem::StopModule(const Module& /*module*/) {
  impl_->Stop();
  return SoundError::kOk;
}

SoundError SoundSystem::FreeModule(std::unique_ptr<Module>& module) {
  // Playback must let go of the module before it is destroyed, or the borrowed pointer would
  // dangle. Freeing another module leaves the song running.
  if (module && impl_->playingModule == module.get()) impl_->Stop();
  module.reset();
  return SoundError::kOk;
}

// Detaches the source before closing the device. Calling it again does no harm, which the
// destructor relies on.
SoundError SoundSystem::SoundClose() {
  impl_->Stop();
  if (impl_->device) {
    impl_->device->Close();
    impl_->device.reset();
  }
  return SoundError::kOk;
}

// Null before SoundInit succeeds and after SoundClose; the sound system keeps ownership.
AudioDevice* SoundSystem::Device() {
  return impl_->device.get();
}

}  // namespace orvesta::sound
