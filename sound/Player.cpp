#include "sound/Player.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orvesta::sound {
namespace {

// Enough for several seconds of ticks: far more than any device buffers ahead, so a reader
// that stops asking cannot make the queue grow without end.
constexpr std::size_t kMaxQueuedStatuses = 512;

// libxmp's player volume runs 0..100 for our 0..64.
int XmpVolume(int volume) {
  return std::clamp(volume, 0, 64) * 100 / 64;
}

// The default volumes as our reader found them in the instrument headers (empty slots
// included); libxmp's own copy only where the reader has none.
std::vector<std::uint8_t> InstrumentVolumes(const Module& module, const XmpContext& xmp) {
  if (module.instruments.empty()) {
    return xmp.InstrumentVolumes();
  }
  std::vector<std::uint8_t> volumes;
  for (const InstrumentInfo& instrument : module.instruments) {
    volumes.push_back(instrument.type == 0 ? kNoDefaultVolume
                                           : std::min<std::uint8_t>(instrument.volume, 64));
  }
  return volumes;
}

}  // namespace

SoundError Player::Create(const Module& module, std::unique_ptr<Player>& player) {
  auto xmp = std::make_unique<XmpContext>();
  if (!xmp->Load(module)) {
    return SoundError::kInvalidModule;
  }
  if (!xmp->Start()) {
    return SoundError::kUndefined;
  }
  player.reset(new Player(module, std::move(xmp)));
  return SoundError::kOk;
}

Player::Player(const Module& module, std::unique_ptr<XmpContext> xmp)
    : module_(module), xmp_(std::move(xmp)), tracker_(module, InstrumentVolumes(module, *xmp_)) {
  current_ = tracker_.Initial();
  lastStatus_ = current_;
  playing_.status = current_;
  // Scream Tracker 3 counts a whole row's ticks before it plays the first row, so a song
  // starts with that many silent ticks, shown with every channel still zero.
  int speed = 0;
  int tempo = 0;
  xmp_->StartingPace(speed, tempo);
  leadInTicks_ = std::max(speed, 0);
  leadInTickFrames_ = SilentTickFrames(tempo);
  leadInTicksLeft_ = leadInTicks_;
}

Player::~Player() = default;

void Player::RenderAudio(std::int16_t* samples, int frames) {
  std::size_t wanted = static_cast<std::size_t>(std::max(frames, 0)) * kOutputChannels;
  while (wanted > 0) {
    if (playedSamples_ >= playing_.samples.size()) {
      MoveToNextTick();
    }
    const std::size_t count = std::min(wanted, playing_.samples.size() - playedSamples_);
    std::memcpy(samples, playing_.samples.data() + playedSamples_, count * sizeof(std::int16_t));
    samples += count;
    wanted -= count;
    playedSamples_ += count;
    framesHandedOut_ += count / kOutputChannels;
  }
}

// The tick after the one about to be heard is always rendered already: only then is it known
// whether the song wraps after this tick, and the loop count must show on this tick's status.
void Player::MoveToNextTick() {
  bool looped = false;
  if (!ahead_) {
    ahead_.emplace();
    RenderTick(*ahead_, looped);
  }
  // The finished tick's buffer is handed on to the next one to be rendered, so the audio
  // thread does not allocate once the buffers have reached a tick's size.
  std::swap(playing_, *ahead_);
  playedSamples_ = 0;
  RenderTick(*ahead_, looped);
  if (looped) {
    playing_.status.status.loopCount = ahead_->status.status.loopCount;
  }
  Publish(playing_.status, framesHandedOut_);
}

void Player::RenderTick(RenderedTick& tick, bool& looped) {
  looped = false;
  bool repositioned = false;
  TakeControls(repositioned);
  if (leadInTicksLeft_ > 0) {
    --leadInTicksLeft_;
    lastStatus_ = tracker_.LeadInTick();
    RenderSilentTick(tick, leadInTickFrames_, lastStatus_);
    return;
  }
  xmp_frame_info info{};
  if (ended_ || !xmp_->PlayTick(info)) {
    // Nothing left to play: silent ticks keep the device fed and the last status standing.
    ended_ = true;
    TickStatus status = lastStatus_;
    status.status.newRow = 0;
    status.noteStarted = {};
    RenderSilentTick(tick, SilentTickFrames(lastStatus_.status.tempo), status);
    return;
  }
  const auto* buffer = static_cast<const std::int16_t*>(info.buffer);
  tick.samples.assign(buffer, buffer + info.buffer_size / static_cast<int>(sizeof(std::int16_t)));

  const TickFacts facts{info.pos,   info.pattern, info.row,    info.frame,
                        info.speed, info.bpm,     repositioned};
  tick.status = tracker_.Advance(facts, looped);
  lastStatus_ = tick.status;
  for (int c = 0; c < std::min(kMaxChannels, XMP_MAX_CHANNELS); ++c) {
    sounding_[c] = info.channel_info[c].volume > 0;
    if (silenced_[c] && tick.status.noteStarted[c]) {
      xmp_channel_vol(xmp_->Handle(), c, 100);
      silenced_[c] = false;
    }
  }
}

void Player::RenderSilentTick(RenderedTick& tick, int frames, const TickStatus& status) {
  tick.samples.assign(static_cast<std::size_t>(frames) * kOutputChannels, 0);
  tick.status = status;
}

void Player::TakeControls(bool& repositioned) {
  Controls controls;
  {
    std::lock_guard lock(controlsMutex_);
    controls = std::exchange(controls_, Controls{});
    controls_.jumpSerial = controls.jumpSerial;
  }
  if (controls.masterVolume) {
    xmp_set_player(xmp_->Handle(), XMP_PLAYER_VOLUME, XmpVolume(*controls.masterVolume));
    tracker_.SetMasterVolume(*controls.masterVolume);
  }
  if (controls.position) {
    // libxmp answers a jump to position 0 with -1 (it restarts the sequence); only its error
    // codes mean the jump was refused.
    const int answer = xmp_set_position(xmp_->Handle(), *controls.position);
    repositioned = answer != -XMP_ERROR_INVALID && answer != -XMP_ERROR_STATE;
    tracker_.SetJumpsApplied(controls.jumpSerial);
  }
  for (int c = 0; c < kMaxChannels; ++c) {
    if (!controls.channelVolume[c]) {
      continue;
    }
    const int volume = *controls.channelVolume[c];
    // A channel that is silent already (a cut or key-off note) is left alone, so the next
    // note on it is heard from its first tick.
    if (volume >= 64 || (volume == 0 && !sounding_[c])) {
      if (volume >= 64 || silenced_[c]) {
        xmp_channel_vol(xmp_->Handle(), c, 100);
        silenced_[c] = false;
      }
      continue;
    }
    xmp_channel_vol(xmp_->Handle(), c, XmpVolume(volume));
    silenced_[c] = true;
  }
}

void Player::Publish(const TickStatus& status, std::uint64_t startFrame) {
  std::lock_guard lock(statusMutex_);
  queue_.push_back({startFrame, status});
  if (queue_.size() > kMaxQueuedStatuses) {
    current_ = std::move(queue_.front().status);
    queue_.pop_front();
  }
}

void Player::CatchUp(std::uint64_t framesPlayed) {
  while (!queue_.empty() && queue_.front().startFrame < framesPlayed) {
    current_ = std::move(queue_.front().status);
    queue_.pop_front();
  }
}

std::uint64_t Player::ReadStatus(std::uint64_t framesPlayed, PlayerStatus& status) {
  std::lock_guard lock(statusMutex_);
  CatchUp(framesPlayed);
  status = current_.status;
  status.newRow = current_.rowsPlayed != rowsReported_ ? 1 : 0;
  rowsReported_ = current_.rowsPlayed;
  if (current_.jumpsApplied != jumpsRequested_) {
    status.position = static_cast<std::uint16_t>(requestedPosition_);
  }
  return current_.tick;
}

std::int16_t Player::ChannelPanning(std::uint64_t framesPlayed, int channel) {
  std::lock_guard lock(statusMutex_);
  CatchUp(framesPlayed);
  return current_.panning.at(channel);
}

void Player::SetMasterVolume(int volume) {
  std::lock_guard lock(controlsMutex_);
  controls_.masterVolume = std::clamp(volume, 0, 64);
}

SoundError Player::SetPlayPosition(int position) {
  const int length =
      module_.songLength > 0 ? module_.songLength : static_cast<int>(module_.orders.size());
  if (position < 0 || position >= length) {
    return SoundError::kInvalidArguments;
  }
  std::lock_guard lock(controlsMutex_);
  controls_.position = position;
  controls_.jumpSerial = ++jumpsRequested_;
  requestedPosition_ = position;
  return SoundError::kOk;
}

SoundError Player::SetChannelVolume(int channel, int volume) {
  if (channel < 0 || channel >= std::min<int>(module_.channelCount, kMaxChannels)) {
    return SoundError::kInvalidChannelNumber;
  }
  std::lock_guard lock(controlsMutex_);
  controls_.channelVolume[channel] = std::clamp(volume, 0, 64);
  return SoundError::kOk;
}

}  // namespace orvesta::sound
