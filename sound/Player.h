#pragma once
// One playback: the song's TickRenderer advanced one tick at a time on the audio thread, with
// the status of every tick queued under the number of its first frame. The main thread reads the
// newest status whose sound has started and sends the controls, which the audio thread takes
// in before its next tick. The two threads share only a preallocated ring (statuses out) and
// atomics (controls in): the audio thread never allocates, locks or waits.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sound/LatestSlot.h"
#include "sound/PlayerStatus.h"
#include "sound/SoundError.h"
#include "sound/SpscRing.h"
#include "sound/TickRenderer.h"
#include "sound/TickStatus.h"
#include "sound/device/AudioDevice.h"
#include "sound/s3m/Module.h"
#include "sound/st3/Writer.h"

namespace orvesta::sound {

class Player final : public device::AudioSource {
 public:
  // Starts the song from its lead-in. The module must outlive the player.
  static SoundError Create(const s3m::Module& module, std::unique_ptr<Player>& player,
                           st3::RuleChoice rules = st3::RuleChoice::kAsWritten);
  ~Player() override;

  void RenderAudio(std::int16_t* samples, int frames) override;

  // Main thread (one thread: it is the ring's only reader). framesPlayed: what the device says
  // the listener has heard. Returns the number of the tick the status belongs to (0 before
  // the first).
  std::uint64_t ReadStatus(std::uint64_t framesPlayed, PlayerStatus& status);
  std::int16_t ChannelPanning(std::uint64_t framesPlayed, int channel);
  // Main thread: microseconds until the listener hears the start of the next tick after the
  // one heard now (0 when it is due already), from the queued ticks' first frames; when the
  // next tick is not rendered yet, from the length of the one heard now.
  std::uint64_t MicrosecondsUntilNextTickHeard(std::uint64_t framesPlayed) const;
  // The same for the tick after that one, when it has been rendered already.
  std::optional<std::uint64_t> MicrosecondsUntilTickAfterNextHeard(
      std::uint64_t framesPlayed) const;
  // Main thread: like the two above, but the ticks that bring nothing new are passed over:
  // those with the pannings of the tick ReadStatus gave last and a status `alike` to its.
  // Nothing is passed over while a jump is on its way, or when the pannings read since came
  // from a later tick.
  std::uint64_t MicrosecondsUntilChangeHeard(std::uint64_t framesPlayed, StatusAlike alike) const;
  std::optional<std::uint64_t> MicrosecondsUntilTickAfterChangeHeard(std::uint64_t framesPlayed,
                                                                     StatusAlike alike) const;
  void SetMasterVolume(int volume);
  SoundError SetPlayPosition(int position);
  SoundError SetChannelVolume(int channel, int volume);
  int ChannelCount() const { return module_.channelCount; }
  // Frames of silence before the first row: as many ticks as the song's starting speed.
  int LeadInFrames() const { return renderer_->LeadInTicks() * renderer_->LeadInTickFrames(); }

 private:
  struct QueuedStatus {
    std::uint64_t startFrame = 0;
    TickStatus status;
  };
  // Enough for several seconds of ticks: far more than any device buffers ahead. When a reader
  // stops asking, the ticks past that are dropped, never waited for; the newest tick is also
  // kept on its own, so a reader that comes back still finds where the song is.
  using StatusRing = SpscRing<QueuedStatus, 512>;
  static constexpr int kNoControl = -1;

  Player(const s3m::Module& module, std::unique_ptr<TickRenderer> renderer);
  void MoveToNextTick();
  void TakeControls();
  void Publish(const TickStatus& status, std::uint64_t startFrame);
  void CatchUp(std::uint64_t framesPlayed);
  // The index in the ring of the first tick not heard yet, passing over the ones that bring
  // nothing new when `alike` is given; the ring's size when there is none.
  std::size_t NextTickIndex(std::uint64_t framesPlayed, StatusAlike alike) const;
  bool MayPassOver() const;
  std::uint64_t UntilHeard(std::uint64_t framesPlayed, StatusAlike alike) const;
  std::optional<std::uint64_t> UntilTickAfterHeard(std::uint64_t framesPlayed,
                                                   StatusAlike alike) const;

  const s3m::Module& module_;

  // Audio thread only.
  std::unique_ptr<TickRenderer> renderer_;
  std::vector<std::int16_t> tickSamples_;  // the tick being handed out, room for the longest
  std::size_t tickSampleCount_ = 0;
  std::size_t playedSamples_ = 0;  // of the tick being handed out
  std::uint64_t framesHandedOut_ = 0;
  TickStatus tickStatus_;
  std::array<std::uint64_t, kMaxChannels> lastNoteTick_{};  // last rendered tick a note started
  std::uint32_t jumpsTaken_ = 0;
  bool songOver_ = false;      // the last tick has been rendered: only silence follows
  bool endPublished_ = false;  // the record of the song gone past its end is queued

  // Main thread to audio thread: each control waits here until the audio thread exchanges it
  // for kNoControl. A jump is its serial number (high half) and position (low half) in one
  // word, so the two always arrive together.
  std::atomic<int> masterVolume_{kNoControl};
  std::atomic<std::uint64_t> jump_{0};
  // A channel volume comes with the tick of the status the program had read when it asked
  // (volume in the low byte), so a note that started after that status keeps its sound.
  std::array<std::atomic<std::int64_t>, kMaxChannels> channelVolume_{};

  // Audio thread to main thread.
  std::unique_ptr<StatusRing> ring_;
  std::unique_ptr<LatestSlot<QueuedStatus>> newest_;

  // Main thread only.
  TickStatus current_;
  std::uint64_t currentStartFrame_ = 0;
  QueuedStatus newestTaken_;  // from newest_, while the ring has nothing newer
  std::uint32_t jumpsRequested_ = 0;
  int requestedPosition_ = 0;
  std::uint64_t rowsReported_ = 0;
  std::uint64_t tickRead_ = 0;  // the tick of the status ReadStatus gave last
};

}  // namespace orvesta::sound
