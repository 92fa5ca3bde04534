#include "sound/Player.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sound/HeardClock.h"

namespace orvesta::sound {
namespace {

// The longest tick libxmp renders (its lowest tempo is 20), so the tick buffers are made once.
constexpr std::size_t kMaxTickSamples = (SilentTickFrames(20) + 16) * kOutputChannels;

// libxmp's player volume runs 0..100 for our 0..64.
int XmpVolume(int volume) {
  return std::clamp(volume, 0, 64) * 100 / 64;
}

// The default volumes as our reader found them in the instrument headers (empty slots
// included); libxmp's own copy only where the reader has none.
std::vector<std::uint8_t> InstrumentVolumes(const Module& module, const XmpContext& xmp) {
  return module.instruments.empty() ? xmp.InstrumentVolumes() : DefaultVolumes(module);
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
  playing_.samples.reserve(kMaxTickSamples);
  ahead_.samples.reserve(kMaxTickSamples);
  for (std::atomic<std::int64_t>& volume : channelVolume_) {
    volume = kNoControl;
  }
  ring_ = std::make_unique<StatusRing>();
  newest_ = std::make_unique<LatestSlot<QueuedStatus>>();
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
  if (!aheadRendered_) {
    RenderTick(ahead_, looped);
    aheadRendered_ = true;
  }
  // The finished tick's buffer is handed on to the next one to be rendered: both were made
  // large enough for any tick, so the audio thread never allocates.
  std::swap(playing_, ahead_);
  playedSamples_ = 0;
  RenderTick(ahead_, looped);
  if (looped) {
    playing_.status.status.loopCount = ahead_.status.status.loopCount;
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
    if (tick.status.noteStarted[c]) lastNoteTick_[c] = tick.status.tick;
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
  if (const int volume = masterVolume_.exchange(kNoControl); volume != kNoControl) {
    xmp_set_player(xmp_->Handle(), XMP_PLAYER_VOLUME, XmpVolume(volume));
    tracker_.SetMasterVolume(volume);
  }
  const std::uint64_t jump = jump_.load(std::memory_order_acquire);
  if (const auto serial = static_cast<std::uint32_t>(jump >> 32); serial != jumpsTaken_) {
    jumpsTaken_ = serial;
    // libxmp answers a jump to position 0 with -1 (it restarts the sequence); only its error
    // codes mean the jump was refused.
    const int answer = xmp_set_position(xmp_->Handle(), static_cast<int>(jump & 0xFFFFFFFFU));
    repositioned = answer != -XMP_ERROR_INVALID && answer != -XMP_ERROR_STATE;
    tracker_.SetJumpsApplied(serial);
  }
  for (int c = 0; c < kMaxChannels; ++c) {
    const std::int64_t control = channelVolume_[c].exchange(kNoControl);
    if (control == kNoControl) {
      continue;
    }
    const int volume = static_cast<int>(control & 0xFF);
    // The program decides from the status it hears, which trails what has been rendered: a
    // note that started after that status is not the one the request was about.
    if (volume < 64 && lastNoteTick_[c] > static_cast<std::uint64_t>(control >> 8)) {
      continue;
    }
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

// A full ring means the reader has stopped asking for seconds; the tick is dropped rather than
// waited for, and the reader catches up with the ticks queued after it.
void Player::Publish(const TickStatus& status, std::uint64_t startFrame) {
  ring_->Push({startFrame, status});
  newest_->Back() = {startFrame, status};
  newest_->Publish();
}

void Player::CatchUp(std::uint64_t framesPlayed) {
  while (const QueuedStatus* next = ring_->Peek(0)) {
    if (!IsTickHeard(next->startFrame, framesPlayed)) {
      break;
    }
    current_ = next->status;
    currentStartFrame_ = next->startFrame;
    ring_->Pop();
  }
  // Only when ticks were dropped does the newest one reach past the ring.
  if (ring_->Size() == 0) {
    if (const QueuedStatus* newest = newest_->Take()) {
      newestTaken_ = *newest;
    }
    if (newestTaken_.status.tick > current_.tick &&
        IsTickHeard(newestTaken_.startFrame, framesPlayed)) {
      current_ = newestTaken_.status;
      currentStartFrame_ = newestTaken_.startFrame;
    }
  }
}

std::uint64_t Player::ReadStatus(std::uint64_t framesPlayed, PlayerStatus& status) {
  CatchUp(framesPlayed);
  status = current_.status;
  status.newRow = current_.rowsPlayed != rowsReported_ ? 1 : 0;
  rowsReported_ = current_.rowsPlayed;
  if (current_.jumpsApplied != jumpsRequested_) {
    status.position = static_cast<std::uint16_t>(requestedPosition_);
  }
  tickRead_ = current_.tick;
  return current_.tick;
}

std::int16_t Player::ChannelPanning(std::uint64_t framesPlayed, int channel) {
  CatchUp(framesPlayed);
  return current_.panning.at(channel);
}

std::uint64_t Player::MicrosecondsUntilNextTickHeard(std::uint64_t framesPlayed) const {
  // The first queued tick not heard yet; the ones before it are heard and wait to be read.
  if (current_.tick == 0 && ring_->Size() == 0) {
    return MicrosecondsUntilHeard(0, framesPlayed);  // the song's first tick starts at frame 0
  }
  std::uint64_t heardStart = currentStartFrame_;
  int heardTempo = current_.status.tempo;
  for (std::size_t i = 0; const QueuedStatus* next = ring_->Peek(i); ++i) {
    if (!IsTickHeard(next->startFrame, framesPlayed)) {
      return MicrosecondsUntilHeard(next->startFrame, framesPlayed);
    }
    heardStart = next->startFrame;
    heardTempo = next->status.status.tempo;
  }
  if (ring_->Size() == 0 && newestTaken_.status.tick > current_.tick &&
      !IsTickHeard(newestTaken_.startFrame, framesPlayed)) {
    return MicrosecondsUntilHeard(newestTaken_.startFrame, framesPlayed);
  }
  return MicrosecondsUntilHeard(
      heardStart + static_cast<std::uint64_t>(SilentTickFrames(heardTempo)), framesPlayed);
}

void Player::SetMasterVolume(int volume) {
  masterVolume_ = std::clamp(volume, 0, 64);
}

SoundError Player::SetPlayPosition(int position) {
  const int length =
      module_.songLength > 0 ? module_.songLength : static_cast<int>(module_.orders.size());
  if (position < 0 || position >= length) {
    return SoundError::kInvalidArguments;
  }
  requestedPosition_ = position;
  jump_.store(std::uint64_t{++jumpsRequested_} << 32 | static_cast<std::uint32_t>(position),
              std::memory_order_release);
  return SoundError::kOk;
}

SoundError Player::SetChannelVolume(int channel, int volume) {
  if (channel < 0 || channel >= std::min<int>(module_.channelCount, kMaxChannels)) {
    return SoundError::kInvalidChannelNumber;
  }
  channelVolume_[channel] = static_cast<std::int64_t>(tickRead_ << 8) | std::clamp(volume, 0, 64);
  return SoundError::kOk;
}

}  // namespace orvesta::sound
