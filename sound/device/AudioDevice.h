#pragma once
// Sound output as the player sees it: a device pulls interleaved frames from one source on its
// own thread and says how far the listener has got. The player keys its status records to that
// count, so the screen follows what is heard rather than what has been mixed.

#include <chrono>
#include <cstdint>
#include <thread>

#include "sound/OutputFormat.h"
#include "sound/SoundError.h"

namespace orvesta::sound::device {

// What a device plays. RenderAudio runs on the device's thread.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void RenderAudio(std::int16_t* samples, int frames) = 0;
};

// How long a device waits for its thread to let go of a source (Attach) or to end (Close):
// far longer than a render of its buffer takes, short enough that a key or signal that ends
// the program is answered within a second whatever the source does.
inline constexpr std::chrono::milliseconds kLetGoBound{250};

// Waits at most the bound for `done`, in short sleeps: what it waits for never signals.
// False when the bound ran out first.
template <typename Done>
bool WaitAtMost(std::chrono::milliseconds bound, Done done) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Starts output; silence until a source is attached.
  virtual SoundError Open() = 0;
  // Stops output and lets go of the source. Safe to call twice.
  virtual void Close() = 0;
  // Null detaches. When this returns the previous source is no longer called, and the count of
  // frames played starts again from 0 for the new one; unless SourceStuck says otherwise.
  virtual void Attach(AudioSource* source) = 0;
  // True once a source has not let go within kLetGoBound (its render does not come back): it
  // stays in use on the device's thread for good, so its owner must never free it, and the
  // device plays nothing more.
  virtual bool SourceStuck() const { return false; }
  // Frames of the attached source whose sound has reached the listener.
  virtual std::uint64_t FramesPlayed() const = 0;
  // Whether FramesPlayed moves on with the wall clock now. A device that learns what was
  // heard only at its callbacks stands between them once its estimate runs out; a time
  // worked out from a standing count would be too short, again and again.
  virtual bool FramesPlayedMoving() const { return true; }
  virtual const char* Name() const = 0;
};

}  // namespace orvesta::sound::device
