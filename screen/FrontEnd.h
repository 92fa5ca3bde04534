#pragma once
// The small interface through which the text layer meets whatever shows the emulated display
// to a person or a test: pump input, present a frame, idle, and the console lines that must
// outlive the program.

#include <cstdint>
#include <string_view>

#include "screen/VgaText.h"

namespace orvesta::screen {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Moves pending input (keys, break requests, resizes) into the state's keyboard buffer.
  virtual void PumpEvents(VgaText& vga) = 0;

  // Shows the state as it is now. Called at most once per retrace by the text layer.
  virtual void Present(const VgaText& vga) = 0;

  // Rests while a loop polls for a key: returns when input may have arrived or after
  // `timeoutMicroseconds`, whichever comes first. The text layer passes the time until the
  // next thing the program has to see (the next retrace, the next tick heard), so nothing is
  // missed by resting that long. Waking early is harmless; the loop polls again.
  virtual void Idle(std::uint64_t timeoutMicroseconds) = 0;

  // The most rows of 80 columns it can show at once. A taller page than 50 rows is used only
  // where this allows it; one that is no longer shown whole is the front end's to deal with
  // (as any page that does not fit).
  virtual int RowsShowable() { return kStandardRows; }
  static constexpr int kStandardRows = 50;

  // A line the program ends with (farewell, missing file, sound error, break mark), in code
  // page 437 without its line end. It stays visible after the program has gone.
  virtual void EmitConsoleLine(std::string_view text, bool isError) = 0;
};

}  // namespace orvesta::screen
