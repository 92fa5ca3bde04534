#include "sound/opl/Engine.h"

extern "C" {
#include <adplug/fmopl.h>
}

namespace orvesta::sound::opl {
namespace {

// The YM3812's crystal: 3.579545 MHz, divided by 72 the chip's rate.
constexpr int kCrystal = 3579545;

class MameEngine final : public Chip::Engine {
 public:
  MameEngine() : chip_(OPLCreate(OPL_TYPE_YM3812, kCrystal, kChipRate)) { Reset(); }
  ~MameEngine() override { OPLDestroy(chip_); }
  MameEngine(const MameEngine&) = delete;
  MameEngine& operator=(const MameEngine&) = delete;
  void Reset() override { OPLResetChip(chip_); }
  void Write(int reg, int value) override {
    OPLWrite(chip_, 0, reg);
    OPLWrite(chip_, 1, value);
  }
  void Generate(std::int16_t* out, int count) override {
    YM3812UpdateOne(chip_, out, count);
    // Spread in place from the end, so that no value is overwritten before it is copied.
    for (int i = count - 1; i >= 0; --i) out[2 * i] = out[2 * i + 1] = out[i];
  }

 private:
  FM_OPL* chip_;
};

}  // namespace

std::unique_ptr<Chip::Engine> MakeMameEngine() {
  return std::make_unique<MameEngine>();
}

}  // namespace orvesta::sound::opl
