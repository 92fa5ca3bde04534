#include "sound/St3Events.h"

#include <algorithm>

namespace orvesta::sound {
namespace {

constexpr int kTopVolume = 63;
// libxmp's own codes for command S and two of its sub-commands, as its S3M loader stores them.
constexpr unsigned char kExtended = 0x0E;
constexpr int kNoteCut = 0xC;
constexpr int kNoteDelay = 0xD;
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

// libxmp plays SCx as volume 0 and lets the voice run on, so a later volume makes it heard
// again; Scream Tracker 3 stops the voice, as for ^^. A lone SCx becomes a ^^ delayed by x
// ticks, which libxmp plays on the same tick and which stops the voice. (An SCx beside a
// note, instrument or volume stays as it is: delaying it would delay those too.)
void CutNotesStopTheirVoices(xmp_module& module) {
  for (int t = 0; t < module.trk; ++t) {
    xmp_track* track = module.xxt[t];
    for (int row = 0; track != nullptr && row < track->rows; ++row) {
      xmp_event& event = track->event[row];
      const int tick = event.fxp & 0x0F;
      if (event.fxt != kExtended || (event.fxp >> 4) != kNoteCut || tick == 0 || event.note != 0 ||
          event.ins != 0 || event.vol != 0) {
        continue;
      }
      event.note = XMP_KEY_OFF;  // how libxmp's loader stores ^^
      event.fxp = static_cast<unsigned char>(kNoteDelay << 4 | tick);
    }
  }
}

}  // namespace

void MendForSt3(xmp_module& module) {
  HoldInstrumentVolumes(module);
  HoldEventVolumes(module);
  CutNotesStopTheirVoices(module);
}

}  // namespace orvesta::sound
