// libFuzzer entry: arbitrary bytes as a crunched screen image.
#include "fuzz/FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvesta::fuzz::CheckCrunchedScreen({data, size});
  return 0;
}
