#pragma once
// The VGA colour look-up table: the palette saved at start-up, single colour writes (through
// the ports and through the BIOS) and the two timed fades, which Esc cuts short.

#include <array>
#include <cstdint>

#include "screen/TextLayer.h"

namespace orvesta::screen {

// DAC colours 0..63 as the program found them.
using SavedPalette = std::array<DacColour, 64>;

SavedPalette SavePalette(const TextLayer& text);
void SetDacColour(TextLayer& text, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                  std::uint8_t blue);
void SetDacColourBios(TextLayer& text, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                      std::uint8_t blue);
void BlackPalette(TextLayer& text);
// 30 steps from the saved palette towards black; Esc ends it and sets abortRequested.
void FadeOut(TextLayer& text, const SavedPalette& saved, bool& abortRequested);
// 31 steps from black up to the saved palette; Esc jumps to full brightness.
void FadeIn(TextLayer& text, const SavedPalette& saved, bool& abortRequested);

}  // namespace orvesta::screen
