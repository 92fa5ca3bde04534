#include "sound/Player.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sound/HeardClock.h"
#include "sound/TickStatus.h"

namespace orvesta::sound {

SoundError Player::Create(const s3m::Module& module, std::unique_ptr<Player>& player,
                          st3::RuleChoice rules) {
  std::unique_ptr<TickRenderer> renderer;
  if (const SoundError error =
          TickRenderer::Create(module, {.leadIn = true, .rules = rules}, renderer);
      error != SoundError::kOk) {
    return error;
  }
  player.reset(new Player(module, std::move(renderer)));
  return SoundError::kOk;
}

Player::Player(const s3m::Module& module, std::unique_ptr<TickRenderer> renderer)
    : module_(module), renderer_(std::move(renderer)) {
  tickSamples_.resize(static_cast<std::size_t>(kMaxTickFrames) * kOutputChannels);
  for (std::atomic<std::int64_t>& volume : channelVolume_) {
    volume = kNoControl;
  }
  ring_ = std::make_unique<StatusRing>();
  newest_ = std::make_unique<LatestSlot<QueuedStatus>>();
  // Before the first tick: the status of a song not started, every channel zero.
  current_.status.channelCount = static_cast<std::uint16_t>(renderer_->ChannelCount());
  const st3::SongSettings& settings = renderer_->Settings();
  current_.status.speed = static_cast<std::uint16_t>(settings.speed);
  current_.status.tempo = static_cast<std::uint16_t>(settings.tempo);
  for (int c = 0; c < renderer_->ChannelCount(); ++c) {
    current_.panning[c] = settings.shownPanning[c];
  }
  const auto first = std::find_if(module.orders.begin(), module.orders.end(),
                                  [](std::uint8_t order) { return order < s3m::kOrderSkip; });
  current_.status.pattern = first == module.orders.end() ? 0 : *first;
  tickStatus_ = current_;
}

Player::~Player() = default;

void Player::RenderAudio(std::int16_t* samples, int frames) {
  // A jump asked for since the last call is heard from the first frame of this one: the rest
  // of the tick rendered before it is dropped. Waiting for the tick's end would add up to a
  // tick to the time a key takes to be heard, and as much again to how unevenly it is heard.
  if (playedSamples_ < tickSampleCount_ &&
      static_cast<std::uint32_t>(jump_.load(std::memory_order_acquire) >> 32) != jumpsTaken_) {
    playedSamples_ = tickSampleCount_;
  }
  std::size_t wanted = static_cast<std::size_t>(std::max(frames, 0)) * kOutputChannels;
  while (wanted > 0) {
    if (playedSamples_ >= tickSampleCount_) {
      MoveToNextTick();
    }
    const std::size_t count = std::min(wanted, tickSampleCount_ - playedSamples_);
    std::memcpy(samples, tickSamples_.data() + playedSamples_, count * sizeof(std::int16_t));
    samples += count;
    wanted -= count;
    playedSamples_ += count;
    framesHandedOut_ += count / kOutputChannels;
  }
}

void Player::MoveToNextTick() {
  playedSamples_ = 0;
  if (songOver_) {
    // The song has been heard to the end of its last tick: silence from here on, under the
    // record of the song gone past its end, which shows once the last tick has been heard.
    const int frames = TickFrames(tickStatus_.status.tempo);
    tickSampleCount_ = static_cast<std::size_t>(frames) * kOutputChannels;
    std::fill_n(tickSamples_.begin(), tickSampleCount_, std::int16_t{0});
    if (!endPublished_) {
      ++tickStatus_.tick;
      tickStatus_.songEnds = false;
      Publish(tickStatus_, framesHandedOut_);
      endPublished_ = true;
    }
    return;
  }
  TakeControls();
  const int frames = renderer_->RenderTick(tickSamples_.data(), tickStatus_);
  tickSampleCount_ = static_cast<std::size_t>(frames) * kOutputChannels;
  for (int c = 0; c < renderer_->ChannelCount(); ++c) {
    if (tickStatus_.noteStarted[c]) lastNoteTick_[c] = tickStatus_.tick;
  }
  if (tickStatus_.songEnds && tickStatus_.status.loopCount == 1) {
    // The program stops the song as soon as it reads the loop count of 1; while the last tick
    // is heard, the song has not gone past its end yet, so the count shows after it.
    songOver_ = true;
    TickStatus lastTick = tickStatus_;
    --lastTick.status.loopCount;
    Publish(lastTick, framesHandedOut_);
    return;
  }
  Publish(tickStatus_, framesHandedOut_);
}

void Player::TakeControls() {
  // The exchange empties the slot, so a request is applied once, and of several made within one
  // tick only the last counts.
  if (const int volume = masterVolume_.exchange(kNoControl); volume != kNoControl) {
    renderer_->SetMasterVolume(volume);
  }
  // Serial and position share one word, so they cannot come from two different requests: the third
  // jump, to position 5, is 3 in the high half and 5 in the low. The serial makes a second jump to
  // the same position count as new.
  const std::uint64_t jump = jump_.load(std::memory_order_acquire);
  if (const auto serial = static_cast<std::uint32_t>(jump >> 32); serial != jumpsTaken_) {
    jumpsTaken_ = serial;
    renderer_->SetPlayPosition(static_cast<int>(jump & 0xFFFFFFFFU), serial);
  }
  for (int c = 0; c < renderer_->ChannelCount(); ++c) {
    const std::int64_t control = channelVolume_[c].exchange(kNoControl);
    if (control == kNoControl) {
      continue;
    }
    // The low 8 bits hold the volume and the rest the tick last read: volume 32 after reading tick
    // 100 is 100 * 256 + 32 = 25632. If a note started on the channel at tick 103, the request is
    // passed over; a request for 64 is exempt from that test.
    const int volume = static_cast<int>(control & 0xFF);
    // The program decides from the status it hears, which trails what has been rendered: a
    // note that started after that status is not the one the request was about.
    if (volume < 64 && lastNoteTick_[c] > static_cast<std::uint64_t>(control >> 8)) {
      continue;
    }
    // A channel that is silent already (a cut or key-off note) is left alone, so the next
    // note on it is heard from its first tick.
    if (volume == 0 && !renderer_->ChannelSounding(c)) {
      continue;
    }
    renderer_->SetChannelVolume(c, std::min(volume, 64));
  }
}

// A full ring means the reader has stopped asking for seconds; the tick is dropped rather than
// waited for, and the reader catches up with the ticks queued after it.
void Player::Publish(const TickStatus& status, std::uint64_t startFrame) {
  ring_->Push({startFrame, status});
  // The slot takes every tick, even one the full ring dropped, so the reader can still reach the
  // latest status.
  newest_->Back() = {startFrame, status};
  newest_->Publish();
}

// Leaves current_ at the last tick heard. With ticks queued at 0, 882 and 1764 and 1000 frames
// played, the first two are popped and the one at 882 stays current.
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
      // Take gives an item out only once, and this one may not be heard yet, so it is kept for
      // later calls and for UntilHeard.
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
  // Comparing row counts rather than ticks keeps a row that began in a tick nobody read from being
  // missed; several such rows still give a single 1.
  status.newRow = current_.rowsPlayed != rowsReported_ ? 1 : 0;
  rowsReported_ = current_.rowsPlayed;
  // Until a requested jump is heard, the requested position is shown in place of the one still
  // playing.
  if (current_.jumpsApplied != jumpsRequested_) {
    status.position = static_cast<std::uint16_t>(requestedPosition_);
  }
  tickRead_ = current_.tick;
  return current_.tick;
}

// This may move current_ on without touching tickRead_ or rowsReported_, so the next ReadStatus
// still reports a new row, and MayPassOver can tell that the current tick has not been read.
std::int16_t Player::ChannelPanning(std::uint64_t framesPlayed, int channel) {
  CatchUp(framesPlayed);
  return current_.panning.at(channel);
}

// Passing over alike ticks compares them with current_, which is sound only if the caller has seen
// it: it must be the tick last read, with no jump pending that replaced its position in the
// report.
bool Player::MayPassOver() const {
  return current_.tick == tickRead_ && current_.jumpsApplied == jumpsRequested_;
}

// Index of the first queued tick that is not heard yet and, given alike, differs from current_;
// when there is none, the index just past the last tick looked at. Panning is compared apart
// because it lies outside the status that alike receives. Nothing is popped, so heard ticks may
// still stand at the front.
std::size_t Player::NextTickIndex(std::uint64_t framesPlayed, StatusAlike alike) const {
  const int channels = std::min<int>(current_.status.channelCount, kMaxChannels);
  const auto nothingNew = [&](const TickStatus& later) {
    return std::equal(later.panning.begin(), later.panning.begin() + channels,
                      current_.panning.begin()) &&
           alike(later.status, current_.status);
  };
  std::size_t i = 0;
  for (; const QueuedStatus* next = ring_->Peek(i); ++i) {
    if (IsTickHeard(next->startFrame, framesPlayed)) continue;
    if (alike != nullptr && nothingNew(next->status)) continue;
    break;
  }
  return i;
}

std::uint64_t Player::UntilHeard(std::uint64_t framesPlayed, StatusAlike alike) const {
  // The first queued tick not heard yet; the ones before it are heard and wait to be read.
  if (current_.tick == 0 && ring_->Size() == 0) {
    return MicrosecondsUntilHeard(0, framesPlayed);  // the song's first tick starts at frame 0
  }
  const std::size_t index = NextTickIndex(framesPlayed, alike);
  if (const QueuedStatus* next = ring_->Peek(index)) {
    return MicrosecondsUntilHeard(next->startFrame, framesPlayed);
  }
  // With the ring empty, a newest tick taken earlier but not yet heard is the next one known.
  if (ring_->Size() == 0 && newestTaken_.status.tick > current_.tick &&
      !IsTickHeard(newestTaken_.startFrame, framesPlayed)) {
    return MicrosecondsUntilHeard(newestTaken_.startFrame, framesPlayed);
  }
  // Nothing queued brings anything new (or nothing is queued): the tick after the last one
  // known, which is rendered by the time it is heard.
  std::uint64_t lastStart = currentStartFrame_;
  int lastTempo = current_.status.tempo;
  // Peek found nothing at index, so index - 1 is the last tick the search passed. If it starts at
  // frame 1764 and lasts 882 frames, the wait runs to frame 2646.
  if (index > 0) {
    const QueuedStatus* last = ring_->Peek(index - 1);
    lastStart = last->startFrame;
    lastTempo = last->status.status.tempo;
  }
  return MicrosecondsUntilHeard(lastStart + static_cast<std::uint64_t>(TickFrames(lastTempo)),
                                framesPlayed);
}

std::optional<std::uint64_t> Player::UntilTickAfterHeard(std::uint64_t framesPlayed,
                                                         StatusAlike alike) const {
  // The tick directly behind the one found, whether or not it brings a change; without one queued
  // there is no answer, as no estimate is made here.
  const QueuedStatus* after = ring_->Peek(NextTickIndex(framesPlayed, alike) + 1);
  if (after == nullptr) return std::nullopt;
  return MicrosecondsUntilHeard(after->startFrame, framesPlayed);
}

std::uint64_t Player::MicrosecondsUntilNextTickHeard(std::uint64_t framesPlayed) const {
  return UntilHeard(framesPlayed, nullptr);
}

std::optional<std::uint64_t> Player::MicrosecondsUntilTickAfterNextHeard(
    std::uint64_t framesPlayed) const {
  return UntilTickAfterHeard(framesPlayed, nullptr);
}

std::uint64_t Player::MicrosecondsUntilChangeHeard(std::uint64_t framesPlayed,
                                                   StatusAlike alike) const {
  // While passing over is not allowed, a null alike makes this the wait for the very next tick.
  return UntilHeard(framesPlayed, MayPassOver() ? alike : nullptr);
}

std::optional<std::uint64_t> Player::MicrosecondsUntilTickAfterChangeHeard(
    std::uint64_t framesPlayed, StatusAlike alike) const {
  return UntilTickAfterHeard(framesPlayed, MayPassOver() ? alike : nullptr);
}

void Player::SetMasterVolume(int volume) {
  masterVolume_ = std::clamp(volume, 0, 64);
}

SoundError Player::SetPlayPosition(int position) {
  // A song length of 0 falls back to the whole order list, markers included.
  const int length =
      module_.songLength > 0 ? module_.songLength : static_cast<int>(module_.orders.size());
  if (position < 0 || position >= length) {
    return SoundError::kInvalidArguments;
  }
  requestedPosition_ = position;
  // The release store pairs with the acquire load in TakeControls.
  jump_.store(std::uint64_t{++jumpsRequested_} << 32 | static_cast<std::uint32_t>(position),
              std::memory_order_release);
  return SoundError::kOk;
}

SoundError Player::SetChannelVolume(int channel, int volume) {
  if (channel < 0 || channel >= std::min<int>(module_.channelCount, kMaxChannels)) {
    return SoundError::kInvalidChannelNumber;
  }
  // The tick last read goes along so TakeControls can recognise a later note; clamping to 64 keeps
  // the volume out of the tick's bits.
  channelVolume_[channel] = static_cast<std::int64_t>(tickRead_ << 8) | std::clamp(volume, 0, 64);
  return SoundError::kOk;
}

}  // namespace orvesta::sound
