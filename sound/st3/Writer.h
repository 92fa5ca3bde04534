#pragma once
// The tracker that saved a module, from the version word of its header. Composers heard their
// songs with the tracker they wrote them in, so the song's settings take that tracker's rules
// where they part from Scream Tracker 3's (SongSettings' Behaviours).

#include <cstdint>
#include <string>

#include "sound/s3m/Module.h"

namespace orvesta::sound::st3 {

enum class Tracker {
  kScreamTracker,
  kImagoOrpheus,
  kImpulseTracker,
  kSchismTracker,
  kOpenMpt,
  kOther,  // BeRoTracker, CreamTracker, Camoto and the words nobody claims
};

struct Writer {
  Tracker tracker = Tracker::kScreamTracker;
  std::uint16_t version = 0;  // the header's word as stored
  // Schism Tracker: the days from 2009-10-31 to the build that saved the file.
  int schismDays = 0;
};

// Reads the header's tracker word: the high nibble names the tracker, the rest its version.
Writer WriterOf(const s3m::Module& module);

// "Scream Tracker 3.20", "Impulse Tracker 2.14", "Schism Tracker", "OpenMPT 1.28", ...
std::string WriterName(const Writer& writer);

// Which rules a listener asked for: the writer's own, or Scream Tracker 3's whoever wrote it.
enum class RuleChoice { kAsWritten, kScreamTracker3 };

}  // namespace orvesta::sound::st3
