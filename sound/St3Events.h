#pragma once
// Where libxmp plays a Scream Tracker 3 module differently from Scream Tracker 3 itself in ways
// a copy of the file cannot express, its loaded module is mended in memory before the first
// tick, so what is heard is what the status reports:
// - volumes: Scream Tracker 3 holds a channel at 63 at most, so an instrument or volume-column
//   64 starts at 63 (a later slide or retrigger starts from there, as the status counts);
// - note cuts: SCx stops the voice, so neither a later volume nor Q brings the note back;
// - combined slides: K and L never slide on a row's first tick (so their fine forms do
//   nothing), and with fast slides D0F/DF0 slide once on it, not twice. libxmp's second effect
//   slot, which S3M files never fill, takes a fine slide that undoes its own on that tick.
//   (A K00 or L00 that repeats such a parameter from memory is left as libxmp plays it.)

#include <xmp.h>

#include "sound/Module.h"

namespace orvesta::sound {

// Files made by version 3.00, or with the header's fast-slides flag, slide volumes on the
// first tick of a row too.
bool HasFastSlides(const Module& module);

// Mends libxmp's copy of a loaded S3M module in place.
void MendForSt3(xmp_module& module, bool fastSlides);

}  // namespace orvesta::sound
