#include "screen/VgaText.h"

#include <algorithm>
#include <vector>

namespace orvesta::screen {

namespace {

// Entries 0..63 follow the EGA colour bits rgbRGB: a primary bit gives 42, the matching
// secondary bit adds 21, so every text colour the attribute registers pick is here.
DacColour EgaColour(int index) {
  auto component = [index](int primaryBit, int secondaryBit) {
    return static_cast<std::uint8_t>(((index >> primaryBit) & 1) * 42 +
                                     ((index >> secondaryBit) & 1) * 21);
  };
  return DacColour{component(2, 5), component(1, 4), component(0, 3)};
}

constexpr std::uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// One block of the hue table: 24 hues round the colour wheel (blue, magenta, red, yellow,
// green, cyan, back towards blue) on a ramp of five levels from the block's low to its high.
void AppendHueBlock(std::vector<DacColour>& out, const std::uint8_t (&ramp)[5]) {
  const std::uint8_t lo = ramp[0];
  const std::uint8_t hi = ramp[4];
  auto up = [&](int step) { return ramp[step]; };
  auto down = [&](int step) { return ramp[4 - step]; };
  for (int s = 0; s < 4; ++s) out.push_back({up(s), lo, hi});    // blue to magenta
  for (int s = 0; s < 4; ++s) out.push_back({hi, lo, down(s)});  // magenta to red
  for (int s = 0; s < 4; ++s) out.push_back({hi, up(s), lo});    // red to yellow
  for (int s = 0; s < 4; ++s) out.push_back({down(s), hi, lo});  // yellow to green
  for (int s = 0; s < 4; ++s) out.push_back({lo, hi, up(s)});    // green to cyan
  for (int s = 0; s < 4; ++s) out.push_back({lo, down(s), hi});  // cyan to blue
}

std::array<DacColour, 256> BuildDefaultDac() {
  std::array<DacColour, 256> dac{};
  for (int i = 0; i < 64; ++i) dac[i] = EgaColour(i);

  // Above the text colours: the greys and the hue table of the 256-colour default, in their
  // usual order. No text mode shows these entries; they are here so the DAC is complete.
  std::vector<DacColour> rest;
  for (std::uint8_t g : kGreys) rest.push_back({g, g, g});
  static constexpr std::uint8_t kRamps[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  for (const auto& ramp : kRamps) AppendHueBlock(rest, ramp);
  std::copy_n(rest.begin(), std::min<std::size_t>(rest.size(), 256 - 64), dac.begin() + 64);
  return dac;
}

constexpr std::array<std::uint8_t, 16> kDefaultAttributeRegisters = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
};

}  // namespace

const std::array<DacColour, 256>& DefaultDac() {
  static const std::array<DacColour, 256> dac = BuildDefaultDac();
  return dac;
}

VgaText::VgaText() {
  ResetToMode3Defaults(*this);
  for (std::size_t i = 0; i < textMemory.size(); i += 2) {
    textMemory[i] = kBlankCharacter;
    textMemory[i + 1] = kBlankAttribute;
  }
}

void ResetToMode3Defaults(VgaText& vga) {
  vga.attributeRegisters = kDefaultAttributeRegisters;
  vga.dac = DefaultDac();
  ++vga.dacGeneration;  // the front ends must redraw with the reloaded colours
  vga.cursorColumn = 0;
  vga.cursorRow = 0;
  vga.cursorStart = 0x0D;
  vga.cursorEnd = 0x0E;
  vga.rows = 25;
  vga.fontHeight = 16;
  vga.biosRowsMinusOne = 24;
  vga.biosColumns = kColumns;
  vga.biosMode = 3;
}

}  // namespace orvesta::screen
