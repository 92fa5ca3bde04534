#pragma once
// The level at which the reference player mixes a Scream Tracker 3 module, measured on
// generated modules that differ in one header field at a time, beside our player's level on
// the same modules. What the figures show is written down in testsupport/ReferenceRender.h.

namespace orvesta::refcheck {

// Prints one line per generated module: its settings and the reference's level on each side;
// then the length of a tick at several tempos.
// Returns the program's exit status.
int PrintReferenceLevels();

}  // namespace orvesta::refcheck
