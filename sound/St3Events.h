#pragma once
// Where libxmp plays a Scream Tracker 3 module differently from Scream Tracker 3 itself in ways
// a copy of the file cannot express, its loaded module is mended in memory before the first
// tick, so what is heard is what the status reports:
// - volumes: Scream Tracker 3 holds a channel at 63 at most, so an instrument or volume-column
//   64 starts at 63 (a later slide or retrigger starts from there, as the status counts);
// - note cuts: SCx stops the voice, so neither a later volume nor Q brings the note back.

#include <xmp.h>

namespace orvesta::sound {

// Mends libxmp's copy of a loaded S3M module in place.
void MendForSt3(xmp_module& module);

}  // namespace orvesta::sound
