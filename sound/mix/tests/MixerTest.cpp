#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sound/mix/Mixer.h"

namespace orvesta::sound::mix {
namespace {

constexpr int kRamp = 64;  // frames a volume change takes, and a bit more is always enough
constexpr int kSettled = 2 * kRamp;

Sample MakeSample(std::vector<std::int16_t> frames, bool looped = false,
                  std::uint32_t loopBegin = 0, std::uint32_t loopEnd = 0) {
  Sample sample;
  sample.length = static_cast<std::uint32_t>(frames.size());
  sample.looped = looped;
  sample.loopBegin = loopBegin;
  sample.loopEnd = loopEnd;
  const std::uint32_t kept = looped ? loopEnd : sample.length;
  sample.frames.assign(frames.begin(), frames.begin() + kept);
  for (std::uint32_t i = 0; i < kSampleGuardFrames; ++i) {
    sample.frames.push_back(looped ? frames[loopBegin + i % (loopEnd - loopBegin)] : frames.back());
  }
  return sample;
}

// The loop spans the whole length by default, so the level holds however long a test renders; pass
// false to get a sample that runs out.
Sample Constant(std::int16_t value, std::uint32_t length = 4096, bool looped = true) {
  return MakeSample(std::vector<std::int16_t>(length, value), looped, 0, looped ? length : 0);
}

// The control keeps the address of the sample, so the sample has to be a named object that
// outlives the rendering, not a temporary. The default panning puts the whole voice on the left,
// which leaves a single gain to reckon with.
VoiceControl Play(const Sample& sample, double frequency = 44100, int volume = 64,
                  int panning = -64) {
  VoiceControl control;
  control.sample = &sample;
  control.trigger = true;
  control.frequency = frequency;
  control.volume = volume;
  control.panning = panning;
  return control;
}

// Without the trigger the control changes a sound already playing instead of starting it again
// from its offset.
VoiceControl Hold(VoiceControl control) {
  control.trigger = false;
  return control;
}

std::vector<std::int16_t> Render(Mixer& mixer, int frames) {
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
  mixer.Render(out.data(), frames);
  return out;
}

// The largest step between neighbouring frames of one side: what a click looks like.
int LargestJump(const std::vector<std::int16_t>& out, int side) {
  int jump = 0;
  // Starts at the second frame of the side, because each value is compared with the one two
  // entries earlier; a single frame therefore gives 0.
  for (std::size_t i = 2 + static_cast<std::size_t>(side); i < out.size(); i += 2) {
    jump = std::max(jump, std::abs(out[i] - out[i - 2]));
  }
  return jump;
}

TEST(Mixer, InterpolatesLinearlyBetweenFrames) {
  // A rising line reads back as the same line at any rate.
  std::vector<std::int16_t> line;
  // The last value is 8191 * 4 = 32764, just inside 16 bits, and the fastest rate reads about 2000
  // of the 8192 frames, so the line neither overflows nor runs out.
  for (int i = 0; i < 8192; ++i) line.push_back(static_cast<std::int16_t>(i * 4));
  const Sample sample = MakeSample(line);
  for (const double frequency : {44100.0, 22050.0, 11025.0, 33075.0, 88200.0, 8363.0}) {
    Mixer mixer(1);
    mixer.SetOutput(64, true);  // full-left gain 1/2
    mixer.Control(0, Play(sample, frequency));
    const std::vector<std::int16_t> out = Render(mixer, 1000);
    for (int frame = kSettled; frame < 1000; frame += 37) {
      // Half gain times a slope of 4 a sample frame. At 22050 Hz output frame 200 stands at
      // position 100, where the line is 400, so 200 is expected.
      const double expected = 0.5 * 4 * frame * frequency / 44100;
      EXPECT_NEAR(out[2 * frame], expected, 1.0) << frequency << " Hz, frame " << frame;
      EXPECT_EQ(out[2 * frame + 1], 0) << frequency << " Hz, frame " << frame;
    }
  }
}

TEST(Mixer, LoopsRepeatAndUnloopedSamplesEnd) {
  struct Case {
    const char* name;
    std::uint32_t loopBegin;
    std::uint32_t loopEnd;
    bool looped;
    double frequency;
    std::uint32_t offset;
  };
  const Case cases[] = {
      {"loop", 200, 300, true, 44100, 0},
      {"loop at half speed", 200, 300, true, 22050, 0},
      {"loop faster than one frame a frame", 200, 300, true, 132300, 0},
      {"offset past the loop's end wraps into it", 200, 300, true, 44100, 1234},
      {"no loop", 0, 0, false, 44100, 0},
      {"no loop at a fifth of the speed", 0, 0, false, 8820, 0},
      {"no loop from an offset", 0, 0, false, 44100, 250},
  };
  // Each frame holds its own index, so the output tells the position played.
  std::vector<std::int16_t> frames;
  for (int i = 0; i < 400; ++i) frames.push_back(static_cast<std::int16_t>(i * 64));
  for (const Case& c : cases) {
    const Sample sample = MakeSample(frames, c.looped, c.loopBegin, c.loopEnd);
    Mixer mixer(1);
    mixer.SetOutput(64, true);
    VoiceControl control = Play(sample, c.frequency);
    control.offset = c.offset;
    mixer.Control(0, control);
    const double step = c.frequency / 44100;
    const int frameCount = 4000;
    const std::vector<std::int16_t> out = Render(mixer, frameCount);
    for (int frame = kSettled; frame < frameCount; ++frame) {
      double position = c.offset + frame * step;
      if (c.looped && position >= c.loopEnd) {
        position = c.loopBegin + std::fmod(position - c.loopEnd, c.loopEnd - c.loopBegin);
      }
      const double nearEdge = std::fmod(position - c.loopBegin, 1.0);
      if (c.looped && position > c.loopEnd - 1 && nearEdge > 0) {
        continue;  // between the loop's last frame and its first one
      }
      // After the last frame of an unlooped sample (whose last interval fades to zero, where
      // a frame's rounding may still catch it): the last frame played dies away.
      if (!c.looped && position > 399) {
        if (position >= 401) {
          ASSERT_LE(std::abs(out[2 * frame]), std::abs(out[2 * (frame - 1)]))
              << c.name << ", frame " << frame;
        }
        continue;
      }
      ASSERT_NEAR(out[2 * frame], 32 * position, 1.0) << c.name << ", frame " << frame;
    }
    EXPECT_EQ(mixer.VoiceActive(0), c.looped) << c.name;
  }
}

TEST(Mixer, InterpolationAcrossTheLoopPointReadsTheLoopStart) {
  // A loop of 0, 1000: halfway between its last frame and the next (the loop's first) is 500.
  const Sample sample = MakeSample({7000, 0, 1000, 7000}, true, 1, 3);
  Mixer mixer(1);
  mixer.SetOutput(64, true);
  mixer.Control(0, Play(sample, 22050));
  const std::vector<std::int16_t> out = Render(mixer, 400);
  for (int frame = kSettled; frame < 400; ++frame) {
    // Positions 1, 1.5, 2, 2.5, then back to 1: values 0, 500, 1000, 500.
    const int expected[] = {0, 250, 500, 250};
    // Frame 2 is the first at position 1, half a sample frame being played each time, so the
    // pattern of four counts from there. Had the 7000 after the loop been read at position 2.5,
    // the output would be 2000 instead of 250.
    ASSERT_NEAR(out[2 * frame], expected[(frame - 2) % 4], 1) << "frame " << frame;
  }
}

TEST(Mixer, VoiceActiveUntilTheSampleEndsOrStops) {
  const Sample sample = Constant(1000, 300, false);
  Mixer mixer(2);
  mixer.SetOutput(48, true);
  EXPECT_FALSE(mixer.VoiceActive(0));
  mixer.Control(0, Play(sample));
  mixer.Control(1, Play(sample));
  EXPECT_TRUE(mixer.VoiceActive(0));
  Render(mixer, 299);
  EXPECT_TRUE(mixer.VoiceActive(0));
  VoiceControl stop = Hold(Play(sample));
  stop.stop = true;
  mixer.Control(1, stop);
  EXPECT_FALSE(mixer.VoiceActive(1)) << "a stopped voice is over while it ramps out";
  Render(mixer, 2);
  EXPECT_FALSE(mixer.VoiceActive(0));
  // A trigger on a sample without data leaves the voice idle.
  const Sample empty;
  mixer.Control(0, Play(empty));
  EXPECT_FALSE(mixer.VoiceActive(0));
  Render(mixer, 4000);  // the ended sample's tail dies away
  // A voice without a pitch plays nothing, not even its frozen frame.
  const Sample loud = Constant(30000);
  mixer.Control(0, Play(loud, 0.0));
  for (const std::int16_t value : Render(mixer, 300)) ASSERT_EQ(value, 0);
  // Starting past the end of an unlooped sample plays nothing.
  VoiceControl late = Play(sample);
  late.offset = 300;
  mixer.Control(0, late);
  Render(mixer, 1);
  EXPECT_FALSE(mixer.VoiceActive(0));
}

TEST(Mixer, StartsStopsAndChangesRampWithoutClicks) {
  const Sample loud = Constant(32767);
  const Sample other = Constant(-32768);
  const int full = 32767 * 127 / 128;
  struct Case {
    const char* name;
    VoiceControl first;
    VoiceControl second;  // after the first has settled
  };
  VoiceControl stop = Hold(Play(loud));
  stop.stop = true;
  const Case cases[] = {
      {"start", Play(loud), Hold(Play(loud))},
      {"stop", Play(loud), stop},
      {"retrigger another sample", Play(loud), Play(other)},
      {"volume 64 to 0", Play(loud), Hold(Play(loud, 44100, 0))},
      {"volume 0 to 64", Play(loud, 44100, 0), Hold(Play(loud))},
      {"left to right", Play(loud), Hold(Play(loud, 44100, 64, 64))},
      {"sample taken away", Play(loud), Hold(VoiceControl{})},
      // A note cut: the pitch and the volume go, the sound ramps out and then holds still.
      {"pitch taken away", Play(loud), Hold(Play(loud, 0, 0))},
  };
  for (const Case& c : cases) {
    Mixer mixer(1);
    mixer.SetOutput(127, true);
    mixer.Control(0, c.first);
    std::vector<std::int16_t> out = Render(mixer, kSettled);
    mixer.Control(0, c.second);
    const std::vector<std::int16_t> after = Render(mixer, kSettled);
    out.insert(out.begin(), 2, 0);  // silence before the first control
    out.insert(out.end(), after.begin(), after.end());
    // A full swing spread over the ramp: no step much above full / ramp.
    for (int side = 0; side < 2; ++side) {
      EXPECT_LE(LargestJump(out, side), 2 * full / kRamp + 2) << c.name << ", side " << side;
    }
  }
}

// A slide from one audible level to another moves smoothly over the tick it is given for, as
// the reference player's does; a start or an end from silence stays quick (the test above).
TEST(Mixer, AVolumeChangeBetweenAudibleLevelsGlidesOverTheTick) {
  const Sample loud = Constant(16384);
  Mixer mixer(1);
  mixer.SetOutput(64, true);
  mixer.SetTickFrames(1000);
  mixer.Control(0, Play(loud));
  Render(mixer, kSettled);
  mixer.Control(0, Hold(Play(loud, 44100, 32)));
  const std::vector<std::int16_t> out = Render(mixer, 1100);
  // Full left at volume 64 is 8192; at 32, 4096: halfway through the tick, about 6144.
  EXPECT_NEAR(out[2 * 100], 8192 - 4096 / 10, 40);
  EXPECT_NEAR(out[2 * 500], 6144, 40);
  EXPECT_NEAR(out[2 * 1050], 4096, 2);
  // A tick longer than the longest glide still ends the glide within it.
  mixer.SetTickFrames(10000);
  mixer.Control(0, Hold(Play(loud)));
  const std::vector<std::int16_t> longer = Render(mixer, 2100);
  EXPECT_NEAR(longer[2 * 2080], 8192, 2);
}

// A sample without a loop that ends on a loud frame leaves that frame dying away: no click,
// and silence a few tens of milliseconds on.
TEST(Mixer, ASampleEndingOnALoudFrameDiesAwayWithoutAClick) {
  const Sample ending = Constant(32767, 200, false);
  const int full = 32767 * 127 / 128;
  // At 44100 Hz a frame of the sample a frame of output; at 8363 Hz the last frame is held
  // over five, where interpolating down to silence would step by a fifth of the level.
  for (const double frequency : {44100.0, 8363.0}) {
    SCOPED_TRACE(frequency);
    Mixer mixer(1);
    mixer.SetOutput(127, true);
    mixer.Control(0, Play(ending, frequency));
    const std::vector<std::int16_t> out = Render(mixer, 6000);
    EXPECT_FALSE(mixer.VoiceActive(0));
    const int end = static_cast<int>(200 * 44100 / frequency);
    EXPECT_LE(LargestJump(out, 0), 2 * full / kRamp + 2) << "the end drops at once";
    EXPECT_GT(out[2 * (end + 10)], full / 2) << "the end's frame dies away, it does not vanish";
    EXPECT_EQ(out[2 * 5999], 0) << "the tail ends";
  }
}

TEST(Mixer, LevelsFollowTheMixingVolumePanningAndMonoFlag) {
  // A constant of 16384 at volume 64: the levels the reference player gives each side.
  struct Case {
    const char* name;
    int mixingVolume;
    bool stereo;
    int volume;
    int panning;
    int left;
    int right;
  };
  const Case cases[] = {
      {"full left", 48, true, 64, -64, 6144, 0},
      {"full right", 48, true, 64, 64, 0, 6144},
      {"centre", 48, true, 64, 0, 3072, 3072},
      {"a quarter right", 48, true, 64, -32, 4608, 1536},
      {"surround: centre, right inverted", 48, true, 64, 128, 3072, -3072},
      {"half volume", 48, true, 32, -64, 3072, 0},
      {"volume 1", 48, true, 1, -64, 96, 0},
      {"volume 0", 48, true, 0, -64, 0, 0},
      {"mixing volume 127", 127, true, 64, -64, 16256, 0},
      {"mixing volume 16", 16, true, 64, -64, 2048, 0},
      {"mixing volume 8", 8, true, 64, -64, 1024, 0},
      {"mono: every voice centred", 35, false, 64, -64, 2240, 2240},
      {"mono, mixing volume 47", 47, false, 64, 64, 3008, 3008},
      {"mono surround", 35, false, 64, 128, 2240, 2240},
  };
  const Sample sample = Constant(16384);
  for (const int channels : {1, 8, 32}) {
    for (const Case& c : cases) {
      Mixer mixer(channels);
      mixer.SetOutput(c.mixingVolume, c.stereo);
      mixer.Control(channels - 1, Play(sample, 44100, c.volume, c.panning));
      const std::vector<std::int16_t> out = Render(mixer, kSettled + 1);
      EXPECT_NEAR(out[2 * kSettled], c.left, 1) << c.name << ", " << channels << " channels";
      EXPECT_NEAR(out[2 * kSettled + 1], c.right, 1) << c.name << ", " << channels << " channels";
    }
  }
}

// A stereo sample's left half plays on the left at the left gain and its right half on the
// right at the right gain, whatever the panning shares out.
TEST(Mixer, AStereoSamplePlaysEachHalfOnItsOwnSide) {
  Sample sample = Constant(16384);
  sample.rightFrames.assign(sample.frames.size(), -8192);
  const struct {
    const char* name;
    int panning;
    int left;
    int right;
  } cases[] = {
      {"centre", 0, 3072, -1536},
      {"full left", -64, 6144, 0},
      {"a quarter right", 32, 1536, -2304},
  };
  for (const auto& c : cases) {
    Mixer mixer(2);
    mixer.SetOutput(48, true);
    mixer.Control(1, Play(sample, 44100, 64, c.panning));
    const std::vector<std::int16_t> out = Render(mixer, kSettled + 600);
    for (const int frame : {kSettled, kSettled + 599}) {
      EXPECT_NEAR(out[2 * frame], c.left, 1) << c.name;
      EXPECT_NEAR(out[2 * frame + 1], c.right, 1) << c.name;
    }
  }
}

TEST(Mixer, SumsClipCleanlyAtTheLimits) {
  for (const std::int16_t value : {std::int16_t{32767}, std::int16_t{-32768}}) {
    const Sample sample = Constant(value);
    Mixer mixer(32);
    mixer.SetOutput(127, true);
    for (int channel = 0; channel < 32; ++channel) {
      // Sixteen voices land on each side, adding up to about 520000 at full level, far beyond 16
      // bits. A sum that wrapped instead of clipping would miss the limit.
      mixer.Control(channel, Play(sample, 44100, 64, channel % 2 ? 64 : -64));
    }
    const std::vector<std::int16_t> out = Render(mixer, 4 * kSettled);
    for (std::size_t i = 2 * kSettled; i < out.size(); ++i) {
      ASSERT_EQ(out[i], value) << "sample " << i;
    }
  }
  // Voices that cancel out sum before clipping.
  const Sample up = Constant(32767);
  // -32767 rather than -32768, so that the two constants are exact opposites and can sum to 0.
  const Sample down = Constant(-32767);
  Mixer mixer(4);
  mixer.SetOutput(127, true);
  for (int channel = 0; channel < 4; ++channel) {
    mixer.Control(channel, Play(channel % 2 ? down : up, 44100, 64, 0));
  }
  const std::vector<std::int16_t> out = Render(mixer, kSettled + 1);
  EXPECT_EQ(out[2 * kSettled], 0);
}

}  // namespace
}  // namespace orvesta::sound::mix
