#pragma once
// One song played tick by tick on the calling thread: the Scream Tracker 3 rules decide what
// every channel does in the tick, the mixer renders its frames, and the tick's status comes
// from the same state. The Player runs one on the audio thread; `--render`, the benchmarks and
// the reference checks run one directly. Nothing here allocates after Create.

#include <cstdint>
#include <memory>

#include "sound/OutputFormat.h"
#include "sound/SoundError.h"
#include "sound/TickStatus.h"
#include "sound/opl/Chip.h"
#include "sound/s3m/Module.h"
#include "sound/st3/SongSettings.h"

namespace orvesta::sound {

class TickRenderer {
 public:
  struct Options {
    // Scream Tracker 3 counts a whole row's ticks before it plays the first row; the player
    // keeps that lead-in, a render to a file starts at the first row.
    bool leadIn = true;
    // The rules of the tracker that saved the file, or Scream Tracker 3's whoever saved it.
    st3::RuleChoice rules = st3::RuleChoice::kAsWritten;
    // The FM chip's emulator (a build without the chip plays no AdLib instrument at all).
    opl::Emulator emulator = opl::kDefaultEmulator;
  };
  // What a channel's voice was given for the tick rendered last.
  struct VoiceState {
    double frequency = 0.0;  // sample frames a second; 0 while silent
    double volume = 0.0;     // 0..64 as mixed, every volume applied
    bool active = false;     // the mixer still plays a sample on it
  };

  // What an AdLib channel's FM voice was given for the tick rendered last.
  struct FmState {
    double frequency = 0.0;  // the note's pitch in Hz; 0 before any note and once released
    int level = 0;           // 0..63 as the chip plays it, every volume applied
    bool keyOn = false;      // the note is held (released, it dies away)
    bool started = false;    // a note started in the tick: the envelope began afresh
  };

  // kInvalidModule when no order entry names a pattern of the file.
  static SoundError Create(const s3m::Module& module, Options options,
                           std::unique_ptr<TickRenderer>& renderer);
  ~TickRenderer();

  // Renders the next tick into out (room for kMaxTickFrames stereo frames) and returns its
  // frame count; status gets the tick's status. At its end the song starts over, as Scream
  // Tracker 3 plays it, with the loop count raised; a song with nothing playable gives ticks
  // of silence with the last status standing.
  int RenderTick(std::int16_t* out, TickStatus& status);
  // The song has gone past its end (the loop count of the last tick rendered is above 0).
  bool SongEnded() const;

  void SetMasterVolume(int volume);  // 0..64
  // Taken in when the next tick is rendered; `serial` shows in the statuses from then on.
  void SetPlayPosition(int position, std::uint32_t serial = 0);
  void SetChannelVolume(int channel, int volume);  // 0..64, until the channel's next note

  // What the header decided about how the song plays.
  const st3::SongSettings& Settings() const;
  int ChannelCount() const;
  // The channel can be heard: its voice plays a sample at some volume.
  bool ChannelSounding(int channel) const;
  VoiceState Voice(int channel) const;
  // For a channel that is no AdLib melody channel, all zero.
  FmState Fm(int channel) const;
  // Frames of one silent lead-in tick, and how many there are (0 without the lead-in).
  int LeadInTickFrames() const;
  int LeadInTicks() const;

 private:
  TickRenderer();
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orvesta::sound
