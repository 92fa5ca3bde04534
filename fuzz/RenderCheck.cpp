/*
 * Writes the input out as a module, renders it to WAV and then to FLAC through
 * `driver::RunRender`, and holds the two runs against each other. After each render it checks the
 * status, the files left in the folder and, on success, the sound as libsndfile decodes it. FLAC
 * loses nothing, so both files must give the same samples. Any broken rule goes through `Require`,
 * which prints it and aborts the process.
 */
#include "fuzz/RenderCheck.h"

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/RenderCommand.h"
#include "sound/TickRenderer.h"

namespace orvesta::fuzz {
namespace {

namespace fs = std::filesystem;

// Long enough for a song's first patterns, short enough for many runs a second.
constexpr int kLongestSeconds = 2;

void Require(bool holds, std::string_view rule) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(rule.size()), rule.data());
  std::abort();
}

struct Decoded {
  bool opened = false;
  int rate = 0;
  int channels = 0;
  // Interleaved samples, so its size is twice the number of stereo frames.
  std::vector<std::int16_t> frames;
};

Decoded Decode(const fs::path& path) {
  Decoded decoded;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return decoded;
  decoded.opened = true;
  decoded.rate = info.samplerate;
  decoded.channels = info.channels;
  std::vector<std::int16_t> chunk(2 * 8192);
  for (sf_count_t got; (got = sf_readf_short(file, chunk.data(), 8192)) > 0;) {
    decoded.frames.insert(decoded.frames.end(), chunk.begin(), chunk.begin() + 2 * got);
  }
  sf_close(file);
  return decoded;
}

bool HoldsPart(const fs::path& folder) {
  std::error_code error;
  // With the error code overload a folder that cannot be listed gives an empty loop, and so the
  // answer false, not an exception.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename().string().find(".part-") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

void CheckRenderBytes(std::span<const std::uint8_t> bytes, const fs::path& folder) {
  const fs::path module = folder / "module.s3m";
  {
    // The inner block closes the stream, so the module is on disk before `RunRender` opens it.
    std::ofstream out(module, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out), "the module file is written");
  }
  int statuses[2] = {};
  std::vector<std::int16_t> frames[2];
  const char* names[2] = {"render.wav", "render.flac"};
  for (int i = 0; i < 2; ++i) {
    const fs::path output = folder / names[i];
    std::error_code ignored;
    // A file left by an earlier input would break the "leaves no sound file" rule below; having
    // nothing to remove is normal.
    fs::remove(output, ignored);
    std::ostringstream problems;
    statuses[i] = driver::RunRender({.module = module,
                                     .output = output.string(),
                                     .problems = &problems,
                                     .progress = nullptr,
                                     .longestSeconds = kLongestSeconds});
    Require(statuses[i] == 0 || statuses[i] == 1, "a render ends with status 0 or 1");
    Require(!HoldsPart(folder), "a render leaves no part file behind");
    if (statuses[i] != 0) {
      Require(!problems.str().empty(), "a failed render says why");
      Require(!fs::exists(output), "a failed render leaves no sound file");
      continue;
    }
    Decoded decoded = Decode(output);
    Require(decoded.opened && decoded.rate == 44100 && decoded.channels == 2,
            "a render is a 44100 Hz stereo file libsndfile reads");
    // The limit counts samples: 2 * 2 * 44100 = 176400, plus one longest tick in stereo.
    Require(
        decoded.frames.size() <= 2 * (std::size_t{kLongestSeconds} * 44100 + sound::kMaxTickFrames),
        "a render is cut at its longest");
    frames[i] = std::move(decoded.frames);
  }
  // When both renders fail, both frame lists are still empty and the next comparison holds.
  Require(statuses[0] == statuses[1], "WAV and FLAC renders fail or succeed alike");
  Require(frames[0] == frames[1], "the FLAC render decodes to the WAV render's frames");
}

}  // namespace orvesta::fuzz
