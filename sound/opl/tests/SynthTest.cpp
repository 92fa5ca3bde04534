// The FM chip's register arithmetic, and that a programmed channel sounds and falls silent.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sound/opl/Synth.h"

namespace orvesta::sound::opl {
namespace {

TEST(Synth, FrequencyBitsTakeTheLowestBlockThatHoldsThePitch) {
  struct Case {
    double hertz;
    int block;
    int fnumber;
  };
  // F-number = Hz * 2^(20 - block) / 49716.
  for (const Case& c : {Case{261.625, 3, 690}, Case{440.0, 4, 580}, Case{48.0, 0, 1012},
                        Case{49.0, 1, 517}, Case{6200.0, 7, 1022}, Case{20000.0, 7, 1023}}) {
    const int bits = Synth::FrequencyBits(c.hertz);
    EXPECT_EQ(bits >> 10, c.block) << c.hertz;
    EXPECT_EQ(bits & 1023, c.fnumber) << c.hertz;
  }
  EXPECT_EQ(Synth::FrequencyBits(0), 0);
}

TEST(Synth, LevelsAddAttenuationInProportionAndKeepTheKeyScaling) {
  struct Case {
    std::uint8_t levelByte;
    int level;
    std::uint8_t expected;
  };
  for (const Case& c : {Case{0x00, 63, 0x00}, Case{0x00, 0, 0x3F}, Case{0x00, 31, 0x20},
                        Case{0x90, 63, 0x90}, Case{0x90, 0, 0xBF}, Case{0x50, 47, 0x5C}}) {
    EXPECT_EQ(Synth::ScaledLevel(c.levelByte, c.level), c.expected)
        << int{c.levelByte} << " at " << c.level;
  }
}

double Rms(const std::vector<std::int16_t>& frames) {
  double sum = 0;
  for (std::int16_t v : frames) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(frames.size()));
}

// A sine on the carrier, sustained, quick release.
constexpr Patch kSine = {0x01, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x00, 0x0F, 0, 0, 0x01, 0};

std::vector<std::int16_t> Render(Synth& synth, int frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames), 0);
  synth.MixInto(out.data(), frames);
  return out;
}

std::vector<std::int16_t> Side(const std::vector<std::int16_t>& stereo, std::size_t side) {
  std::vector<std::int16_t> values;
  for (std::size_t i = side; i < stereo.size(); i += 2) values.push_back(stereo[i]);
  return values;
}

TEST(Synth, ANoteSoundsOnBothSidesAndItsReleaseFallsSilent) {
  for (Emulator emulator : {Emulator::kNuked, Emulator::kDosBox, Emulator::kMame}) {
    Synth synth(emulator);
    EXPECT_EQ(Rms(Render(synth, 882)), 0.0);
    FmControl control{&kSine, true, true, 440.0, 63};
    synth.Control(0, control);
    const std::vector<std::int16_t> held = Render(synth, 4410);
    EXPECT_GT(Rms(held), 300.0) << static_cast<int>(emulator);
    EXPECT_NEAR(Rms(Side(held, 0)), Rms(Side(held, 1)), Rms(held) / 100)
        << static_cast<int>(emulator);
    control.trigger = false;
    control.keyOn = false;
    synth.Control(0, control);
    Render(synth, 4410);
    // 40 dB down at least: what is left is the emulator's idle output, not the note.
    EXPECT_LT(Rms(Render(synth, 4410)), Rms(held) / 100) << static_cast<int>(emulator);
    // Silent with no key held, the chip rests; the next note wakes it. (MAME's emulator
    // leaves more than the silence threshold behind, so it never rests: that costs time only.)
    Render(synth, 882);
    if (emulator != Emulator::kMame) {
      EXPECT_TRUE(synth.Resting()) << static_cast<int>(emulator);
    }
    synth.Control(0, {&kSine, true, true, 440.0, 63});
    EXPECT_FALSE(synth.Resting());
    EXPECT_GT(Rms(Render(synth, 4410)), 300.0) << static_cast<int>(emulator);
  }
}

// As an OPL3 pans: the outer thirds of the panning on one side, the middle third and the
// surround (given as the centre) on both.
TEST(Synth, ThePanningPicksTheSidesAChannelSoundsOn) {
  struct Case {
    int panning;
    bool left;
    bool right;
  };
  for (const Case& c : {Case{-64, true, false}, Case{-22, true, false}, Case{-21, true, true},
                        Case{kCentre, true, true}, Case{21, true, true}, Case{22, false, true},
                        Case{64, false, true}}) {
    Synth synth;
    synth.Control(4, {&kSine, true, true, 440.0, 63, c.panning});
    const std::vector<std::int16_t> out = Render(synth, 4410);
    EXPECT_EQ(Rms(Side(out, 0)) > 300.0, c.left) << c.panning;
    EXPECT_EQ(Rms(Side(out, 1)) > 300.0, c.right) << c.panning;
    // A panned note moves at once, the note going on.
    synth.Control(4, {&kSine, false, true, 440.0, 63, -c.panning});
    Render(synth, 441);
    const std::vector<std::int16_t> moved = Render(synth, 4410);
    EXPECT_EQ(Rms(Side(moved, 1)) > 300.0, c.left) << c.panning;
    EXPECT_EQ(Rms(Side(moved, 0)) > 300.0, c.right) << c.panning;
  }
}

TEST(Synth, TheLevelScalesTheCarrier) {
  Synth loud;
  Synth quiet;
  loud.Control(0, {&kSine, true, true, 440.0, 63});
  quiet.Control(0, {&kSine, true, true, 440.0, 31});
  Render(loud, 2205);
  Render(quiet, 2205);
  // 32 of 63 steps of 0.75 dB: 24 dB down.
  const double ratio = Rms(Render(loud, 4410)) / Rms(Render(quiet, 4410));
  EXPECT_NEAR(20 * std::log10(ratio), 24.0, 1.5);
}

}  // namespace
}  // namespace orvesta::sound::opl
