#pragma once
// The emulators behind Chip, each in a file of its own: their headers define the same names.

#include <cstdint>
#include <memory>

#include "sound/opl/Chip.h"

namespace orvesta::sound::opl {

struct Chip::Engine {
  virtual ~Engine() = default;
  virtual void Reset() = 0;
  virtual void Write(int reg, int value) = 0;
  // `count` frames at the chip's own rate, interleaved stereo (an OPL2 emulator gives both
  // sides alike).
  virtual void Generate(std::int16_t* out, int count) = 0;
};

std::unique_ptr<Chip::Engine> MakeNukedEngine();
std::unique_ptr<Chip::Engine> MakeDosBoxEngine();
std::unique_ptr<Chip::Engine> MakeMameEngine();

}  // namespace orvesta::sound::opl
