#include "sound/opl/Chip.h"

#include <algorithm>
#include <cstring>

#include "sound/OutputFormat.h"
#include "sound/opl/Engine.h"

namespace orvesta::sound::opl {
namespace {

// Chip frames an output frame: 49716 / 44100, 32 fraction bits.
constexpr std::uint64_t kStep = (std::uint64_t{kChipRate} << 32) / kSampleRate;

// The page has the player's emulator only: the others come with the library.
std::unique_ptr<Chip::Engine> MakeEngine([[maybe_unused]] Emulator emulator) {
#if ORVESTA_OPL_ALL_EMULATORS
  switch (emulator) {
    case Emulator::kDosBox:
      return MakeDosBoxEngine();
    case Emulator::kMame:
      return MakeMameEngine();
    case Emulator::kNuked:
      break;
  }
#endif
  return MakeNukedEngine();
}

}  // namespace

Chip::Chip(Emulator emulator)
    : engine_(MakeEngine(emulator)),
      native_(static_cast<std::size_t>(2 * (kMaxFrames * kChipRate / kSampleRate + 4))) {
  Reset();
}

Chip::~Chip() = default;

void Chip::Reset() {
  engine_->Reset();
  std::fill(native_.begin(), native_.end(), std::int16_t{0});
  held_ = 1;  // one silent frame to interpolate from
  position_ = 0;
}

void Chip::Write(int reg, int value) {
  engine_->Write(reg, value);
}

void Chip::Generate(int count) {
  if (count > 0) {
    engine_->Generate(native_.data() + 2 * held_, count);
    held_ += count;
  }
}

// Linear interpolation between the chip's frames, as the reference's emulator resamples.
void Chip::Render(std::int32_t* out, int frames) {
  frames = std::clamp(frames, 0, kMaxFrames);
  if (frames == 0) return;
  const std::uint64_t last = position_ + kStep * static_cast<std::uint64_t>(frames - 1);
  Generate(static_cast<int>(last >> 32) + 2 - held_);
  std::uint64_t position = position_;
  const std::int16_t* chip = native_.data();
  for (int i = 0; i < frames; ++i) {
    const auto index = 2 * static_cast<std::size_t>(position >> 32);
    const auto fraction = static_cast<std::int32_t>((position >> 16) & 0xFFFF);
    for (std::size_t side = 0; side < 2; ++side) {
      const std::int32_t first = chip[index + side];
      out[2 * i + side] = first + (((chip[index + side + 2] - first) * fraction) >> 16);
    }
    position += kStep;
  }
  // Keep the frames the next output frames still interpolate from.
  const int used = std::min(static_cast<int>(position >> 32), held_);
  std::memmove(native_.data(), native_.data() + 2 * used,
               static_cast<std::size_t>(2 * (held_ - used)) * sizeof(std::int16_t));
  held_ -= used;
  position_ = position - (static_cast<std::uint64_t>(used) << 32);
}

}  // namespace orvesta::sound::opl
