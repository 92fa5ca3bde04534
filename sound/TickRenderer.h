#pragma once
// One song played tick by tick on the calling thread: the Scream Tracker 3 rules decide what
// every channel does in the tick, the mixer renders its frames, and the tick's status comes
// from the same state. The Player runs one on the audio thread; `--render`, the benchmarks and
// the reference checks run one directly. Nothing here allocates after Create.

#include <cstdint>
#include <memory>

#include "sound/Module.h"
#include "sound/SoundError.h"
#include "sound/StatusTracker.h"  // TickStatus

namespace orvesta::sound {

// The longest tick, at the lowest tempo the rules allow, in stereo frames.
inline constexpr int kMaxTickFrames = 44100 * 5 / (2 * 32) + 1;

class TickRenderer {
 public:
  struct Options {
    // Scream Tracker 3 counts a whole row's ticks before it plays the first row; the player
    // keeps that lead-in, a render to a file starts at the first row.
    bool leadIn = true;
  };
  static SoundError Create(const Module& module, Options options,
                           std::unique_ptr<TickRenderer>& renderer);
  ~TickRenderer();

  // Renders the next tick into out (room for kMaxTickFrames stereo frames) and returns its
  // frame count; status gets the tick's status. After the song has ended, ticks of silence
  // with the last status standing.
  int RenderTick(std::int16_t* out, TickStatus& status);
  // The song has gone past its end (the loop count of the last tick rendered is above 0).
  bool SongEnded() const;

  void SetMasterVolume(int volume);  // 0..64
  void SetPlayPosition(int position);
  void SetChannelVolume(int channel, int volume);  // 0..64

 private:
  TickRenderer();
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orvesta::sound
