// libFuzzer entry: arbitrary bytes as a module through `--render`, into WAV and FLAC.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/RenderCheck.h"

namespace {

std::filesystem::path& ScratchFolder() {
  static std::filesystem::path path;
  return path;
}

void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolder(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One folder per process: libFuzzer's -jobs and -fork run several at once.
  ScratchFolder() =
      std::filesystem::temp_directory_path() / ("orvesta-fuzz-render-" + std::to_string(getpid()));
  std::filesystem::create_directories(ScratchFolder());
  std::atexit(RemoveScratchFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvesta::fuzz::CheckRenderBytes({data, size}, ScratchFolder());
  return 0;
}
