#pragma once
// What the render fuzz target does with one input, apart from libFuzzer's entry point so that
// the regression test replays it too: the bytes as a module file through `--render`'s own
// code, into a WAV and a FLAC file, each cut after a few seconds of song.

#include <cstdint>
#include <filesystem>
#include <span>

namespace orvesta::fuzz {

// `folder` is the check's own: the module and the sound files are written there, and every
// call overwrites them.
void CheckRenderBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& folder);

}  // namespace orvesta::fuzz
