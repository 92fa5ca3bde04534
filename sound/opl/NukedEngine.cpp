#include <algorithm>

#include "sound/opl/Engine.h"

extern "C" {
#include <adplug/nukedopl.h>
}

namespace orvesta::sound::opl {
namespace {

class NukedEngine final : public Chip::Engine {
 public:
  NukedEngine() : chip_(std::make_unique<opl3_chip>()) { Reset(); }
  void Reset() override { OPL3_Reset(chip_.get(), kChipRate); }
  // At once, not through the emulator's write queue: notes started in one tick start on the
  // same frame, so that two channels playing one note are in phase, as on the card.
  void Write(int reg, int value) override {
    OPL3_WriteReg(chip_.get(), static_cast<Bit16u>(reg), static_cast<Bit8u>(value));
  }
  void Generate(std::int16_t* out, int count) override {
    for (int i = 0; i < count; ++i) OPL3_Generate(chip_.get(), out + 2 * i);
  }

 private:
  std::unique_ptr<opl3_chip> chip_;
};

}  // namespace

std::unique_ptr<Chip::Engine> MakeNukedEngine() {
  return std::make_unique<NukedEngine>();
}

}  // namespace orvesta::sound::opl
