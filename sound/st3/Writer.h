#pragma once
// The tracker that saved a module, from the version word of its header, and the rules that
// tracker played the module by where they part from Scream Tracker 3's. Composers heard their
// songs with the tracker they wrote them in: a file saved by Impulse Tracker keeps a memory
// for each command, where Scream Tracker 3 has one for all of them, and the newer trackers
// add what Scream Tracker 3 never played (stereo samples, panning in the volume column).

#include <cstdint>
#include <string>
#include <vector>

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

// Each rule that differs between the trackers, named; all false is Scream Tracker 3.
struct WriterRules {
  // One parameter memory per command (D with K and L, E with F, I, J, Q, R, S), where
  // Scream Tracker 3 keeps one for all commands.
  bool separateMemories = false;
  // Both halves of a stereo sample, each on its own side; Scream Tracker 3 plays the left.
  bool stereoSamples = false;
  // Volume-column values 128..192 set the panning (0..64 left to right).
  bool volumeColumnPanning = false;
  // W: the global volume slides as D slides a channel's.
  bool globalVolumeSlide = false;
  // The pitch is a frequency in Hz, not a whole number of period units: notes play at the
  // equal-tempered frequency, and slides and vibrato move it without rounding.
  bool pitchInHertz = false;
  // K and L slide the volume on the first tick as D does, so their fine slides work.
  bool combinedSlidesOnFirstTick = false;
  // Q counts its ticks down from the row's note and fires on every tick of Q00.
  bool itRetrigger = false;

  bool operator==(const WriterRules&) const = default;
};

WriterRules RulesOf(const Writer& writer, RuleChoice choice = RuleChoice::kAsWritten);

// The names of the rules that are on, in the order above ("separateMemories", ...); none for
// Scream Tracker 3's.
std::vector<std::string> RuleNames(const WriterRules& rules);

}  // namespace orvesta::sound::st3
