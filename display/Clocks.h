#pragma once
// The time of day and the time played on the player screen. The time played counts the changes
// of the clock's second seen from one pass to the next, so a long pass adds only one second.

#include <cstdint>

#include "screen/Clock.h"
#include "screen/TextLayer.h"

namespace orvesta::display {

struct PlayClocks {
  std::uint8_t lastSecond = 0;
  std::uint8_t playedMinutes = 0;
  std::uint8_t playedSeconds = 0;
};

// Starts the clocks at `now` and shows the time of day; the image's OO:OO stands for the time
// played until the second first changes.
void StartClocks(screen::TextLayer& text, PlayClocks& clocks, const screen::TimeOfDay& now,
                 int lowerBy = 0);
// Called every pass with the pass's reading of the time of day. `lowerBy`: the rows the channel
// table above has grown by.
void UpdateClocks(screen::TextLayer& text, PlayClocks& clocks, const screen::TimeOfDay& now,
                  int lowerBy = 0);

}  // namespace orvesta::display
