#pragma once
// One libxmp context holding one module, set up the way every playback and every comparison
// with libxmp's own rendering needs it: loaded from memory, Scream Tracker 3 personality,
// 44100 Hz signed 16-bit stereo.

#include <xmp.h>

#include <cstdint>
#include <vector>

#include "sound/Module.h"

namespace orvesta::sound {

class XmpContext {
 public:
  XmpContext();
  ~XmpContext();
  XmpContext(const XmpContext&) = delete;
  XmpContext& operator=(const XmpContext&) = delete;

  // True when libxmp accepts the module's file (as mended for Scream Tracker 3's tempos) and
  // has at least one order position to play.
  bool Load(const Module& module);
  // Scream Tracker 3 mode, then the mixer at 44100 Hz stereo 16-bit.
  bool Start();
  // Renders one tick; false once libxmp has nothing more to play.
  bool PlayTick(xmp_frame_info& info);
  // The speed and tempo libxmp will start with (valid once started, before the first tick).
  void StartingPace(int& speed, int& tempo) const;

  // The default volume (0..64) of each instrument, index 0 for instrument 1; 255 for one
  // without samples.
  std::vector<std::uint8_t> InstrumentVolumes() const;
  xmp_context Handle() const { return context_; }

 private:
  xmp_context context_;
  bool loaded_ = false;
  bool started_ = false;
};

}  // namespace orvesta::sound
