/*
 * Sorts a module's version word by its high nibble into a tracker, and builds the name to show
 * from the result. The word is kept whole in the Writer, so the name's digits are cut from it only
 * when asked for.
 */
#include "sound/st3/Writer.h"

#include <algorithm>
#include <cstdio>

namespace orvesta::sound::st3 {
namespace {

// Zero-padded upper-case hex; text has room for seven digits and the terminator, and callers pass
// at most 16 bits.
std::string Hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace

Writer WriterOf(const s3m::Module& module) {
  Writer writer;
  writer.version = module.trackerVersion;
  switch (module.trackerVersion >> 12) {
    case 0x1:
      writer.tracker = Tracker::kScreamTracker;
      break;
    case 0x2:
      writer.tracker = Tracker::kImagoOrpheus;
      break;
    case 0x3:
      writer.tracker = Tracker::kImpulseTracker;
      break;
    case 0x4:
      writer.tracker = Tracker::kSchismTracker;
      // 4FFF: the days are in the header's reserved word at 0x36; before that, the version
      // word itself counted them from 0x4050.
      if (module.trackerVersion == 0x4FFF) {
        // Both bytes must exist, low byte first; a shorter file keeps 0 days and so gets the
        // oldest builds' rules.
        if (module.fileBytes.size() > 0x37) {
          writer.schismDays = module.fileBytes[0x36] | (module.fileBytes[0x37] << 8);
        }
      } else {
        // Words below 0x4050 count as day 0; 0x4060 gives 16.
        writer.schismDays = std::max(0, module.trackerVersion - 0x4050);
      }
      break;
    case 0x5:
      writer.tracker = Tracker::kOpenMpt;
      break;
    default:
      writer.tracker = Tracker::kOther;
      break;
  }
  return writer;
}

std::string WriterName(const Writer& writer) {
  // The version's digits are read as hex: 0x1320 gives 3 and "20", so 3.20.
  const unsigned major = (writer.version >> 8) & 0x0F;
  const unsigned minor = writer.version & 0xFF;
  const std::string number = std::to_string(major) + "." + Hex(minor, 2);
  switch (writer.tracker) {
    case Tracker::kScreamTracker:
      return "Scream Tracker " + number;
    case Tracker::kImagoOrpheus:
      return "Imago Orpheus " + number;
    case Tracker::kImpulseTracker:
      return "Impulse Tracker " + number;
    case Tracker::kSchismTracker:
      // Schism Tracker writes the date of its build there, not a version number.
      return "Schism Tracker";
    case Tracker::kOpenMpt:
      return "OpenMPT " + number;
    case Tracker::kOther:
      break;
  }
  // All four digits, since the high nibble matched no tracker.
  return "unknown tracker " + Hex(writer.version, 4);
}

}  // namespace orvesta::sound::st3
