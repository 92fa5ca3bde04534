#pragma once
// The bass-drum flash: a full-volume strike of one instrument lights the screen's black for an
// instant, in a colour the listener sets with the function keys, and "F" switches it.

#include <cstdint>

#include "screen/TextLayer.h"
#include "sound/PlayerStatus.h"

namespace orvesta::driver {

// The instrument whose strikes flash, in every song, and the meter value of a strike at full
// channel and master volume.
inline constexpr std::uint8_t kFlashInstrument = 10;
inline constexpr std::uint8_t kFlashVolumeBar = 63;
inline constexpr std::uint8_t kStartFlashLevel = 14;
inline constexpr std::uint8_t kMaxFlashLevel = 63;  // 6-bit DAC intensities

struct BassDrumFlash {
  bool flashEnabled = true;
  std::uint8_t flashRed = kStartFlashLevel;
  std::uint8_t flashGreen = kStartFlashLevel;
  std::uint8_t flashBlue = kStartFlashLevel;
  friend bool operator==(const BassDrumFlash&, const BassDrumFlash&) = default;
};

// A strike: the flash is on, and the channel shows instrument 10 at full volume.
bool LightsFlash(const BassDrumFlash& flash, const sound::ChannelStatus& channel);

// For one channel of the pass's status: on a strike, DAC colour 0 is set to the flash colour
// and at once back to black. The display latches the lit colour for the next frame.
void FlashTest(screen::TextLayer& text, const BassDrumFlash& flash,
               const sound::ChannelStatus& channel);

// The colour keys (59..66: F1..F8 or the characters ";" to "B") and "F"/"f". Returns true when
// the key was one of them, whether or not a limit held the levels.
bool HandleFlashKey(BassDrumFlash& flash, std::uint8_t key);
bool IsFlashToggleKey(std::uint8_t key);

// The On/Off marker: the word of the current state white, the other light grey. `lowerBy`: the
// rows the channel table above it has grown by.
void DrawFlashMarker(screen::TextLayer& text, bool flashEnabled, int lowerBy = 0);

}  // namespace orvesta::driver
