#pragma once
// The small interface through which the text layer meets whatever shows the emulated display
// to a person or a test: pump input, present a frame, idle, and the console lines that must
// outlive the program.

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

  // Gives the processor away for a moment while a loop polls for a key (at most ~1 ms).
  virtual void Idle() = 0;

  // A line the program ends with (farewell, missing file, sound error, break mark), in code
  // page 437 without its line end. It stays visible after the program has gone.
  virtual void EmitConsoleLine(std::string_view text, bool isError) = 0;
};

}  // namespace orvesta::screen
