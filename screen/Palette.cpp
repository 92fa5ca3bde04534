#include "screen/Palette.h"

#include <algorithm>

namespace orvesta::screen {

namespace {

constexpr int kFullLevel = 30;

void StoreDacColour(VgaText& vga, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                    std::uint8_t blue) {
  // The DAC keeps six bits of each component.
  const DacColour colour{static_cast<std::uint8_t>(red & 0x3F),
                         static_cast<std::uint8_t>(green & 0x3F),
                         static_cast<std::uint8_t>(blue & 0x3F)};
  vga.dac[index] = colour;
  ++vga.dacGeneration;
  // Colour 0 lit and put back to black before the next frame would never be seen on a
  // display that shows whole frames; the frame presented next shows it instead.
  if (index == 0 && colour != DacColour{}) {
    vga.flashPending = true;
    vga.flashColour = colour;
  }
}

void WriteFadeStep(TextLayer& text, const SavedPalette& saved, int level) {
  for (std::size_t i = 0; i < saved.size(); ++i) {
    const DacColour& c = saved[i];
    SetDacColour(text, static_cast<std::uint8_t>(i),
                 static_cast<std::uint8_t>(c.red * level / kFullLevel),
                 static_cast<std::uint8_t>(c.green * level / kFullLevel),
                 static_cast<std::uint8_t>(c.blue * level / kFullLevel));
  }
}

// One character per step, after the step's colours; anything but Esc is dropped.
bool EscPressed(TextLayer& text) {
  return text.KeyAvailable() && text.ReadKeyChar() == ascii::kEsc;
}

}  // namespace

SavedPalette SavePalette(const TextLayer& text) {
  SavedPalette saved{};
  const auto& dac = text.Vga().dac;
  std::copy_n(dac.begin(), saved.size(), saved.begin());
  return saved;
}

void SetDacColour(TextLayer& text, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                  std::uint8_t blue) {
  StoreDacColour(text.Vga(), index, red, green, blue);
}

void SetDacColourBios(TextLayer& text, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                      std::uint8_t blue) {
  // The BIOS call lands in the same register as the port writes; only the way there differs.
  StoreDacColour(text.Vga(), index, red, green, blue);
}

void BlackPalette(TextLayer& text) {
  for (int i = 0; i < 64; ++i) SetDacColour(text, static_cast<std::uint8_t>(i), 0, 0, 0);
}

void FadeOut(TextLayer& text, const SavedPalette& saved, bool& abortRequested) {
  int level = kFullLevel;
  while (level != 0) {
    text.WaitRetrace();
    WriteFadeStep(text, saved, level);
    --level;
    if (EscPressed(text)) {
      abortRequested = true;
      level = 0;
    }
  }
}

void FadeIn(TextLayer& text, const SavedPalette& saved, bool& abortRequested) {
  int level = 0;
  while (level != kFullLevel + 1) {
    text.WaitRetrace();
    WriteFadeStep(text, saved, level);
    ++level;
    if (EscPressed(text)) {
      abortRequested = true;
      level = kFullLevel;
    }
  }
}

}  // namespace orvesta::screen
