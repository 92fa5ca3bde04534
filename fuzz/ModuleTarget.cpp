// libFuzzer entry: arbitrary bytes as a module file, from our reader to a few hundred ticks
// of playback.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzChecks.h"

namespace {

std::filesystem::path& ScratchFile() {
  static std::filesystem::path path;
  return path;
}

void RemoveScratchFile() {
  std::error_code ignored;
  std::filesystem::remove(ScratchFile(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One file per process: libFuzzer's -jobs and -fork run several at once.
  ScratchFile() = std::filesystem::temp_directory_path() /
                  ("orvesta-fuzz-module-" + std::to_string(getpid()) + ".s3m");
  std::atexit(RemoveScratchFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvesta::fuzz::CheckModuleBytes({data, size}, ScratchFile());
  return 0;
}
