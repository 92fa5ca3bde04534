/*
 * Turns a command number into its display text by a single lookup in a constant table, keeping no
 * state between calls.
 */
#include "sound/PlayerStatus.h"

#include <array>

namespace orvesta::sound {
namespace {

// Indexed by command number: 1..26 are the letters A..Z, 32..47 are S0..SF.
constexpr std::array<const char*, 48> kCommandNames = {
    "",
    "Set Speed",
    "Pos. Jump",
    "Patt. Break",
    "VolumeSlide",
    "Slide Down",
    "Slide Up",
    "Tone Porta",
    "Vibrato",
    "Tremor",
    "Arpeggio",
    "Vib+VolSld",
    "TPrt+VolSld",
    "",
    "",
    "Sample Offs",
    "",
    "Retrig Note",
    "Tremolo",
    "",
    "Set Tempo",
    "Fine Vib",
    "Mast.Volume",
    "",
    "Set Panning",
    "",
    "Set Panning",
    "",
    "",
    "",
    "",
    "",
    "Set Filter",
    "Gliss. Ctrl",
    "SetFinetune",
    "Vib.Wavefrm",
    "Tre.Wavefrm",
    "",
    "",
    "",
    "Set Panning",
    "",
    "StereoCtrl",
    "Patt.Loop",
    "Note Cut",
    "Note Delay",
    "Patt. Delay",
    "FunkRepeat",
};

}  // namespace

// The result points to a string literal, so callers may keep it and must not free it. SD, for
// example, arrives as 32 + 13 = 45 and gives "Note Delay".
const char* CommandName(std::uint8_t command) {
  // The table ends at 47 but a byte reaches 255, so the bound is tested before indexing; 48 and up
  // give the same empty text as gaps like 13.
  return command < kCommandNames.size() ? kCommandNames[command] : "";
}

}  // namespace orvesta::sound
