/*
 * Keeps the bass-drum flash's state current and turns it into screen output. Key handling changes
 * the switch and the three colour levels in a BassDrumFlash; the strike test reads them for one
 * channel's status and, on a match, writes the palette. The marker is drawn separately from the
 * switch alone, so a caller must redraw it after a toggle.
 */
#include "driver/Flash.h"

#include "display/PlayerScreenFields.h"
#include "screen/Palette.h"

namespace orvesta::driver {
namespace {

// F1..F8 scan codes, or the characters ";" to "B".
constexpr std::uint8_t kKeyF1 = screen::scan::kF1;
constexpr std::uint8_t kKeyF8 = screen::scan::kF1 + 7;

// The word is its field's label: white when it names the current state, else light grey.
void DrawMarkerWord(screen::TextLayer& text, const display::ScreenField& word, bool current,
                    int lowerBy) {
  text.SetCursor(word.column, word.row + lowerBy);
  text.SetTextColour(current ? word.colour : display::kIdleColour);
  text.WriteText(word.label);
}

// The level is unsigned: without the test, lowering 0 would wrap to 255, far above kMaxFlashLevel.
void Lower(std::uint8_t& level) {
  if (level > 0) --level;
}
void Raise(std::uint8_t& level) {
  if (level < kMaxFlashLevel) ++level;
}

}  // namespace

bool LightsFlash(const BassDrumFlash& flash, const sound::ChannelStatus& channel) {
  return flash.flashEnabled && channel.instrument == kFlashInstrument &&
         channel.volumeBar == kFlashVolumeBar;
}

void FlashTest(screen::TextLayer& text, const BassDrumFlash& flash,
               const sound::ChannelStatus& channel) {
  if (!LightsFlash(flash, channel)) return;
  screen::SetDacColourBios(text, 0, flash.flashRed, flash.flashGreen, flash.flashBlue);
  // Black must be written last; in the other order colour 0 would stay lit after the strike.
  screen::SetDacColourBios(text, 0, 0, 0, 0);
}

bool IsFlashToggleKey(std::uint8_t key) {
  return key == 'F' || key == 'f';
}

bool HandleFlashKey(BassDrumFlash& flash, std::uint8_t key) {
  // Tested before the range check, which would turn both letters away: "F" is 70 and "f" 102,
  // above 66.
  if (IsFlashToggleKey(key)) {
    flash.flashEnabled = !flash.flashEnabled;
    return true;
  }
  if (key < kKeyF1 || key > kKeyF8) return false;
  switch (key - kKeyF1) {
    case 0:
      Lower(flash.flashRed);
      break;
    case 1:
      Raise(flash.flashRed);
      break;
    case 2:
      Lower(flash.flashGreen);
      break;
    case 3:
      Raise(flash.flashGreen);
      break;
    case 4:
      Lower(flash.flashBlue);
      break;
    case 5:
      Raise(flash.flashBlue);
      break;
    case 6:
      // All three move together or not at all, so the colour keeps its hue.
      if (flash.flashRed > 0 && flash.flashGreen > 0 && flash.flashBlue > 0) {
        --flash.flashRed;
        --flash.flashGreen;
        --flash.flashBlue;
      }
      break;
    // Only F8 gets here, as the range check leaves 0 to 7. With levels 63, 20, 20 nothing changes.
    default:
      if (flash.flashRed < kMaxFlashLevel && flash.flashGreen < kMaxFlashLevel &&
          flash.flashBlue < kMaxFlashLevel) {
        ++flash.flashRed;
        ++flash.flashGreen;
        ++flash.flashBlue;
      }
      break;
  }
  return true;
}

void DrawFlashMarker(screen::TextLayer& text, bool flashEnabled, int lowerBy) {
  // Both words are drawn on every call, so the one that was lit before goes back to grey.
  DrawMarkerWord(text, display::field::kFlashOn, flashEnabled, lowerBy);
  DrawMarkerWord(text, display::field::kFlashOff, !flashEnabled, lowerBy);
}

}  // namespace orvesta::driver
