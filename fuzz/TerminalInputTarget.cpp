// libFuzzer entry: arbitrary bytes as timed reads from a terminal.
#include "fuzz/FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvesta::fuzz::CheckTerminalInput({data, size});
  return 0;
}
