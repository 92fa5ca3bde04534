/*
 * Runs AdPlug's CWemuopl behind the Chip::Engine interface, at the chip's own rate because Chip
 * resamples afterwards.
 */
#include <adplug/wemuopl.h>

#include "sound/opl/Engine.h"

namespace orvesta::sound::opl {
namespace {

class DosBoxEngine final : public Chip::Engine {
 public:
  // The two flags select 16-bit samples and stereo, the interleaved layout Generate must deliver.
  DosBoxEngine() : chip_(kChipRate, true, true) { Reset(); }
  void Reset() override { chip_.init(); }
  void Write(int reg, int value) override { chip_.write(reg, value); }
  void Generate(std::int16_t* out, int count) override { chip_.update(out, count); }

 private:
  CWemuopl chip_;
};

}  // namespace

std::unique_ptr<Chip::Engine> MakeDosBoxEngine() {
  return std::make_unique<DosBoxEngine>();
}

}  // namespace orvesta::sound::opl
