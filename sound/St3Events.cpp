#include "sound/St3Events.h"

#include <algorithm>

namespace orvesta::sound {
namespace {

constexpr int kTopVolume = 63;
// libxmp stores a pattern volume as volume + 1, 0 meaning none.
constexpr unsigned char kTopEventVolume = kTopVolume + 1;

void HoldInstrumentVolumes(xmp_module& module) {
  for (int i = 0; i < module.ins; ++i) {
    xmp_instrument& instrument = module.xxi[i];
    for (int s = 0; s < instrument.nsm; ++s) {
      instrument.sub[s].vol = std::min(instrument.sub[s].vol, kTopVolume);
    }
  }
}

void HoldEventVolumes(xmp_module& module) {
  for (int t = 0; t < module.trk; ++t) {
    xmp_track* track = module.xxt[t];
    for (int row = 0; track != nullptr && row < track->rows; ++row) {
      xmp_event& event = track->event[row];
      event.vol = std::min(event.vol, kTopEventVolume);
    }
  }
}

}  // namespace

void MendForSt3(xmp_module& module) {
  HoldInstrumentVolumes(module);
  HoldEventVolumes(module);
}

}  // namespace orvesta::sound
