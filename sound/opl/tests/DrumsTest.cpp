// The AdLib drums: the chip's rhythm mode, each drum on its own operators, and drum channels
// through the whole player (the instrument kinds, key-offs, the volume column, the status).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "sound/TickRenderer.h"
#include "sound/opl/Synth.h"
#include "sound/s3m/S3mReader.h"
#include "sound/s3m/S3mWriter.h"

namespace orvesta::sound::opl {
namespace {

double Rms(const std::vector<std::int16_t>& values) {
  double sum = 0;
  for (std::int16_t v : values) sum += static_cast<double>(v) * v;
  return values.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(values.size()));
}

double Db(double ratio) {
  return 20 * std::log10(ratio);
}

std::vector<std::int16_t> Render(Synth& synth, int frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames), 0);
  synth.MixInto(out.data(), frames);
  return out;
}

// One loud sustained operator (a sine at full level, attack and decay at once) and the other
// at full attenuation: the modulator's bytes at even places, the carrier's at odd ones.
constexpr Patch kModulatorOnly = {0x21, 0x21, 0x00, 0x3F, 0xF0, 0xF0, 0x0F, 0x0F, 0, 0, 0x01, 0};
constexpr Patch kCarrierOnly = {0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x0F, 0x0F, 0, 0, 0x01, 0};

struct DrumCase {
  const char* name;
  int channel;
  const Patch* heard;   // a patch loud on the drum's operator
  const Patch* silent;  // loud on the other operator of its chip channel only (null: none)
};

void PrintTo(const DrumCase& c, std::ostream* out) {
  *out << c.name;
}

class Drum : public ::testing::TestWithParam<DrumCase> {};

// Each drum sounds from its own operator's bytes, in rhythm mode, at the level asked, and
// falls silent when its key is released.
TEST_P(Drum, SoundsFromItsOperatorAtItsLevelAndReleases) {
  const DrumCase& c = GetParam();
  Synth synth;
  EXPECT_FALSE(synth.Rhythm());
  synth.Control(c.channel, {c.heard, true, true, 200.0, 63});
  EXPECT_TRUE(synth.Rhythm());
  const double loud = Rms(Render(synth, 4410));
  EXPECT_GT(loud, 300.0);

  Synth quiet;
  quiet.Control(c.channel, {c.heard, true, true, 200.0, 31});
  // 32 of 63 steps of 0.75 dB: 24 dB down.
  EXPECT_NEAR(Db(loud / Rms(Render(quiet, 4410))), 24.0, 2.0);

  synth.Control(c.channel, {c.heard, false, false, 200.0, 63});
  Render(synth, 4410);
  EXPECT_LT(Rms(Render(synth, 4410)), loud / 100);

  if (c.silent != nullptr) {
    Synth other;
    other.Control(c.channel, {c.silent, true, true, 200.0, 63});
    EXPECT_LT(Rms(Render(other, 4410)), loud / 100);
  }
}

INSTANTIATE_TEST_SUITE_P(
    , Drum,
    ::testing::Values(DrumCase{"BassDrum", kBassDrum, &kCarrierOnly, nullptr},
                      DrumCase{"Snare", kSnare, &kCarrierOnly, &kModulatorOnly},
                      DrumCase{"Tom", kTom, &kModulatorOnly, &kCarrierOnly},
                      DrumCase{"Cymbal", kCymbal, &kCarrierOnly, &kModulatorOnly},
                      DrumCase{"HiHat", kHiHat, &kModulatorOnly, &kCarrierOnly}),
    [](const ::testing::TestParamInfo<DrumCase>& param) { return std::string(param.param.name); });

// The drums take chip channels 6..8: a melodic note there falls silent when the first drum
// plays and is not heard again, while channels 0..5 play on.
TEST(Rhythm, TakesMelodicChannelsSixToEight) {
  for (int channel : {5, 6, 8}) {
    SCOPED_TRACE(channel);
    Synth synth;
    synth.Control(channel, {&kCarrierOnly, true, true, 440.0, 63});
    EXPECT_GT(Rms(Render(synth, 4410)), 300.0);
    synth.Control(kBassDrum, {});  // a drum channel that has played nothing yet
    synth.Control(channel, {&kCarrierOnly, true, true, 440.0, 63});
    Render(synth, 4410);
    const double after = Rms(Render(synth, 4410));
    if (channel < 6) {
      EXPECT_GT(after, 300.0);
    } else {
      EXPECT_LT(after, 30.0);
    }
  }
}

}  // namespace

namespace player {
namespace {

constexpr std::uint8_t kC4 = 0x40;

s3m::PatternEvent Event(std::uint8_t note, std::uint8_t instrument,
                        std::uint8_t volume = s3m::kEmptyVolume) {
  return {0, note, instrument, volume, 0, 0};
}

// Channel 0 the snare (setting 26), channel 1 the hi-hat (29); instrument 1 a snare, 2 a
// hi-hat, 3 a melody instrument. Speed 3, tempo 125: 2646 frames a row.
s3m::S3mWriter DrumSong() {
  s3m::S3mWriter writer;
  writer.EnableChannels(2);
  writer.SetAdlibChannel(0, kSnare);
  writer.SetAdlibChannel(1, kHiHat);
  const std::array<std::pair<std::uint8_t, const Patch*>, 3> kinds = {
      {{4, &kCarrierOnly}, {7, &kModulatorOnly}, {2, &kCarrierOnly}}};
  for (const auto& [type, patch] : kinds) {
    s3m::S3mInstrument instrument;
    instrument.adlib = *patch;
    instrument.adlibType = type;
    writer.AddInstrument(instrument);
  }
  writer.SetOrders({static_cast<std::uint8_t>(writer.AddPattern())});
  writer.SetInitialSpeed(3);
  return writer;
}

constexpr int kRowFrames = 2646;

struct Rendered {
  std::vector<std::int16_t> audio;
  std::vector<TickStatus> ticks;
};

Rendered RenderRows(const s3m::S3mWriter& writer, int rows) {
  Rendered rendered;
  const s3m::S3mBuildResult built = writer.Build();
  s3m::Module module;
  std::unique_ptr<TickRenderer> renderer;
  if (!built.Ok() || s3m::ReadS3m(built.bytes, module) != SoundError::kOk ||
      TickRenderer::Create(module, {.leadIn = false}, renderer) != SoundError::kOk) {
    ADD_FAILURE() << "the song does not load";
    return rendered;
  }
  std::vector<std::int16_t> tick(static_cast<std::size_t>(kMaxTickFrames) * 2);
  TickStatus status;
  while (rendered.audio.size() < static_cast<std::size_t>(rows * kRowFrames * 2)) {
    const int frames = renderer->RenderTick(tick.data(), status);
    rendered.audio.insert(rendered.audio.end(), tick.begin(), tick.begin() + frames * 2);
    rendered.ticks.push_back(status);
  }
  return rendered;
}

// The level of row `row` (its last two thirds, past the attack).
double RowLevel(const Rendered& rendered, int row) {
  const auto begin = static_cast<std::ptrdiff_t>((row * kRowFrames + kRowFrames / 3) * 2);
  const auto end = static_cast<std::ptrdiff_t>((row + 1) * kRowFrames * 2);
  return Rms({rendered.audio.begin() + begin, rendered.audio.begin() + end});
}

TEST(DrumChannel, PlaysItsDrumReleasesOnKeyOffAndFollowsTheVolumeColumn) {
  s3m::S3mWriter writer = DrumSong();
  writer.SetEvent(0, 0, 0, Event(kC4, 1));
  writer.SetEvent(0, 2, 0, Event(s3m::kNoteOff, 0));
  writer.SetEvent(0, 4, 0, Event(kC4, 1, 32));
  const Rendered rendered = RenderRows(writer, 6);
  const double full = RowLevel(rendered, 0);
  EXPECT_GT(full, 300.0);
  EXPECT_GT(RowLevel(rendered, 1), full / 2);    // held
  EXPECT_LT(RowLevel(rendered, 3), full / 100);  // released on ^^
  // Volume 32 of 64: 32 steps of the drum operator's 0.75 dB.
  EXPECT_NEAR(Db(full / RowLevel(rendered, 4)), 23.25, 2.0);
  // The status shows the drum channel as any other: note, instrument, volume, meter.
  const ChannelStatus& shown = rendered.ticks[1].status.channels[0];
  EXPECT_EQ(shown.note, kC4);
  EXPECT_EQ(shown.instrument, 1);
  EXPECT_EQ(shown.volume, 63);
  EXPECT_GT(shown.volumeBar, 0);
}

// A drum channel plays its own kind of drum only: the hi-hat instrument on the snare's
// channel, or a melody instrument, stays silent.
TEST(DrumChannel, PlaysOnlyItsOwnKindOfInstrument) {
  for (int instrument : {2, 3}) {
    s3m::S3mWriter writer = DrumSong();
    writer.SetEvent(0, 0, 0, Event(kC4, static_cast<std::uint8_t>(instrument)));
    EXPECT_LT(RowLevel(RenderRows(writer, 1), 0), 1.0) << instrument;
  }
  s3m::S3mWriter writer = DrumSong();
  writer.SetEvent(0, 0, 1, Event(kC4, 2));
  EXPECT_GT(RowLevel(RenderRows(writer, 1), 0), 300.0);
}

}  // namespace
}  // namespace player
}  // namespace orvesta::sound::opl
