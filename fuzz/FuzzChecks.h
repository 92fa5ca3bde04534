#pragma once
// What the fuzz targets do with one input, kept apart from libFuzzer's entry points so that
// an ordinary test can replay every input that ever failed. Each check drives the code the
// way the program does and aborts with a message when an input breaks a rule the rest of the
// program relies on; the sanitizers catch the memory and undefined-behaviour faults.

#include <cstdint>
#include <filesystem>
#include <span>

namespace orvesta::fuzz {

// The bytes as a module file: our reader, then the sound system's load of the file as the
// program does it, then a few hundred ticks of playback by our own player on a
// hand-advanced device with the status read after every step. `scratchFile` is where the
// bytes are written for the load; it is overwritten on every call.
void CheckModuleBytes(std::span<const std::uint8_t> bytes,
                      const std::filesystem::path& scratchFile);

// The bytes as a crunched screen image painted into a fresh display.
void CheckCrunchedScreen(std::span<const std::uint8_t> bytes);

// The bytes as terminal input: a header byte per chunk gives its length and how long after
// the previous chunk it was read, so the lone-Esc timeout is crossed both ways.
void CheckTerminalInput(std::span<const std::uint8_t> bytes);

}  // namespace orvesta::fuzz
