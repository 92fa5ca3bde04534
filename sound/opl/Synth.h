#pragma once
// The nine melodic FM channels of one OPL2 chip, or six and the five drums of its rhythm
// mode, programmed from each channel's FmControl once
// a tick, and the chip's sound mixed into the output beside the samples. Everything is
// allocated by the constructor, so controls and rendering never allocate.

#include <array>
#include <cstdint>
#include <vector>

#include "sound/opl/Chip.h"
#include "sound/opl/FmControl.h"

namespace orvesta::sound::opl {

class Synth {
 public:
  explicit Synth(Emulator emulator = kDefaultEmulator);

  // Every channel silent, the chip as after power-on.
  void Reset();
  // The control of FM channel 0..13 (FmControl.h) for the tick about to be rendered. A drum's
  // channel switches the chip to its rhythm mode, from then on without melodic channels 6..8.
  void Control(int channel, const FmControl& control);
  // Adds the chip's next `frames` frames (at most Chip::kMaxFrames) to interleaved stereo:
  // in the middle, as Scream Tracker 3's AdLib channels sit, unless a control pans them.
  void MixInto(std::int16_t* out, int frames);
  // Some FM note has started since the last Reset: until then the chip is not run at all.
  // The chip is in its rhythm mode.
  bool Rhythm() const { return rhythm_; }
  // The chip is resting: no key is held and its last tick was silent, so it is not run (the
  // emulator costs the same silent or not) until a note starts again.
  bool Resting() const;

  // The chip's F-number (bits 0..9) and block (bits 10..12) for a pitch in Hz.
  static int FrequencyBits(double hertz);
  // A total-level byte (key scaling in bits 6..7, attenuation in 0..5) played at a level of
  // 0..63: 63 leaves it, lower levels add attenuation in proportion.
  static std::uint8_t ScaledLevel(std::uint8_t levelByte, int level);

 private:
  struct State {
    const Patch* patch = nullptr;
    bool keyOn = false;
    int frequencyBits = 0;
    int level = -1;  // -1: not yet written
    int panning = kCentre;
  };
  void WriteLevel(int channel, const State& state);
  void WriteKey(int channel, const State& state);
  void WriteConnection(int channel, const State& state);
  void StartRhythm();

  Chip chip_;
  std::array<State, kFmChannels> channels_{};
  bool rhythm_ = false;
  int drumKeys_ = 0;  // the rhythm register's key bits
  std::vector<std::int32_t> frames_;
  bool used_ = false;
  bool lastTickSilent_ = false;
};

}  // namespace orvesta::sound::opl
