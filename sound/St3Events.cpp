#include "sound/St3Events.h"

#include <algorithm>

namespace orvesta::sound {
namespace {

constexpr int kTopVolume = 63;
// libxmp's own codes for command S and two of its sub-commands, as its S3M loader stores them.
constexpr unsigned char kExtended = 0x0E;
constexpr int kNoteCut = 0xC;
constexpr int kNoteDelay = 0xD;
constexpr unsigned char kVolumeSlide = 0x0A;            // D
constexpr unsigned char kVibratoVolumeSlide = 0x06;     // K
constexpr unsigned char kPortamentoVolumeSlide = 0x05;  // L
constexpr unsigned char kSecondFineSlideUp = 0xC2;      // libxmp's volume-column fine slides
constexpr unsigned char kSecondFineSlideDown = 0xC3;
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

// How far libxmp moves the volume on a row's first tick for a D, K or L parameter, less how
// far Scream Tracker 3 does. libxmp takes xF and Fy as fine slides on that tick, D0F and DF0
// as both a fine slide and a slide, and with fast slides slides on it as well.
int FirstTickExcess(unsigned char command, int parameter, bool fastSlides) {
  const int up = parameter >> 4;
  const int down = parameter & 0x0F;
  const int slide = down != 0 ? -down : up;  // down first, as Scream Tracker 3 reads it
  const bool fine = (down == 0xF && up != 0) || (up == 0xF && down != 0);
  const bool full = down == 0xF || up == 0xF;  // 0F or F0 when not fine
  int libxmp = 0;
  if (fine) {
    libxmp = down == 0xF ? up : -down;
  } else {
    libxmp = (full ? slide : 0) + (fastSlides ? slide : 0);
  }
  if (command == kVolumeSlide) {
    const int st3 = fine ? libxmp : (full || fastSlides ? slide : 0);
    return libxmp - st3;
  }
  return libxmp;  // K and L: nothing on the first tick
}

void CombinedSlidesWaitForTheSecondTick(xmp_module& module, bool fastSlides) {
  for (int t = 0; t < module.trk; ++t) {
    xmp_track* track = module.xxt[t];
    for (int row = 0; track != nullptr && row < track->rows; ++row) {
      xmp_event& event = track->event[row];
      const bool slide = event.fxt == kVolumeSlide || event.fxt == kVibratoVolumeSlide ||
                         event.fxt == kPortamentoVolumeSlide;
      if (!slide || event.fxp == 0 || event.f2t != 0) {
        continue;
      }
      const int excess = FirstTickExcess(event.fxt, event.fxp, fastSlides);
      if (excess != 0) {
        event.f2t = excess > 0 ? kSecondFineSlideDown : kSecondFineSlideUp;
        event.f2p = static_cast<unsigned char>(excess > 0 ? excess : -excess);
      }
    }
  }
}

}  // namespace

bool HasFastSlides(const Module& module) {
  constexpr std::size_t kFlagsOffset = 0x26;
  constexpr std::uint8_t kFastSlidesFlag = 0x40;
  return module.trackerVersion == 0x1300 ||
         (module.fileBytes.size() > kFlagsOffset &&
          (module.fileBytes[kFlagsOffset] & kFastSlidesFlag) != 0);
}

void MendForSt3(xmp_module& module, bool fastSlides) {
  HoldInstrumentVolumes(module);
  HoldEventVolumes(module);
  CutNotesStopTheirVoices(module);
  CombinedSlidesWaitForTheSecondTick(module, fastSlides);
}

}  // namespace orvesta::sound
