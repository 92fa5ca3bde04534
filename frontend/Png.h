#pragma once
// PNG files of rendered frames: for tests, and for looking at a screen without a display.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "frontend/Renderer.h"
#include "screen/VgaText.h"

namespace orvesta::frontend {

// Writes the frame as an 8-bit RGBA PNG. False when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const Frame& frame);

// Writes any RGBA image (width * height * 4 bytes, rows top to bottom) as an 8-bit RGBA PNG.
bool WritePngImage(const std::filesystem::path& path, int width, int height,
                   std::span<const std::uint8_t> rgba);

// Reads a 720x400 PNG written by WritePng back into a frame (for tests that compare files).
std::optional<Frame> ReadPng(const std::filesystem::path& path);

// Renders the state as it would show now and writes it as a PNG.
bool SnapshotPng(const screen::VgaText& vga, const std::filesystem::path& path,
                 std::uint64_t frameNumber = 0);

}  // namespace orvesta::frontend
