#pragma once
// One OPL2 chip, emulated by an existing emulator at the chip's own rate (49,716 Hz) and
// resampled into the mix's 44,100 Hz. Everything is allocated by the constructor: writes and
// rendering never allocate.

#include <cstdint>
#include <memory>
#include <vector>

namespace orvesta::sound::opl {

// The emulators the OPL library offers. The player uses kDefault; the others stay for the
// benchmark and the comparison that chose it.
enum class Emulator {
  kNuked,   // Nuked OPL3: the chip's logic as decapped, sample for sample
  kDosBox,  // DOSBox's (Ken Silverman's successor, "woody"): skips idle operators
  kMame,    // MAME's fmopl (Tatsuyuki Satoh's): table driven
};
inline constexpr Emulator kDefaultEmulator = Emulator::kNuked;

inline constexpr int kChipRate = 49716;

class Chip {
 public:
  explicit Chip(Emulator emulator = kDefaultEmulator);
  ~Chip();
  Chip(const Chip&) = delete;
  Chip& operator=(const Chip&) = delete;

  // Back to the state after power-on: every channel silent, every register 0.
  void Reset();
  void Write(int reg, int value);
  // The next `frames` frames at the output rate, interleaved stereo; at most kMaxFrames
  // (more than the longest tick).
  void Render(std::int32_t* out, int frames);

  static constexpr int kMaxFrames = 4096;

  // The emulator behind the chip (Engine.h).
  struct Engine;

 private:
  void Generate(int count);

  std::unique_ptr<Engine> engine_;
  // The chip's own stereo frames: those still needed for the interpolation, then the new ones.
  std::vector<std::int16_t> native_;
  int held_ = 0;                // frames of native_ in use
  std::uint64_t position_ = 0;  // of the next output frame in native_, 32 fraction bits
};

}  // namespace orvesta::sound::opl
