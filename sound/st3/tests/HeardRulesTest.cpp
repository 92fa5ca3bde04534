// The rules as they are heard: small songs played by the tick renderer the player runs, the
// rendered frames held to what the reference players make of the same rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "sound/TickRenderer.h"
#include "sound/s3m/S3mReader.h"
#include "sound/st3/tests/SongBuilder.h"

namespace orvesta::sound::st3::testing {
namespace {

constexpr std::uint8_t kC4 = 0x40;

// The left side of every frame from the first row to the song's end.
std::vector<int> RenderLeft(const s3m::S3mWriter& writer) {
  std::vector<int> left;
  s3m::S3mBuildResult built = writer.Build();
  s3m::Module module;
  std::unique_ptr<TickRenderer> renderer;
  if (!built.Ok() || s3m::ReadS3m(built.bytes, module) != SoundError::kOk ||
      TickRenderer::Create(module, {.leadIn = false}, renderer) != SoundError::kOk) {
    ADD_FAILURE() << "the song does not play";
    return left;
  }
  std::vector<std::int16_t> tick(2 * static_cast<std::size_t>(kMaxTickFrames));
  TickStatus status;
  while (!renderer->SongEnded()) {
    const int frames = renderer->RenderTick(tick.data(), status);
    for (int i = 0; i < frames; ++i) left.push_back(tick[2 * static_cast<std::size_t>(i)]);
  }
  return left;
}

int LargestStep(const std::vector<int>& frames) {
  int largest = std::abs(frames.empty() ? 0 : frames.front());
  for (std::size_t i = 1; i < frames.size(); ++i) {
    largest = std::max(largest, std::abs(frames[i] - frames[i - 1]));
  }
  return largest;
}

s3m::S3mInstrument Steady(bool looped, std::uint32_t length) {
  s3m::S3mInstrument instrument;
  instrument.name = "steady";
  instrument.data.assign(length, 60);
  instrument.loop = looped;
  instrument.loopEnd = looped ? length : 0;
  return instrument;
}

// Every way a sound ends at full level is ramped as a start is: no frame steps by more than
// a sixteenth of the level (libopenmpt's steps are a few hundredths of it; a step of the whole
// level in one frame is the click).
TEST(HeardRules, SoundsEndWithoutAClick) {
  struct Case {
    const char* name;
    std::vector<s3m::PatternEvent> rows;
    bool looped;
  };
  const Case cases[] = {
      {"note cut", {Event(kC4, 1, s3m::kEmptyVolume, 'S', 0xC2)}, true},
      {"key-off", {NoteOn(kC4), Event(s3m::kNoteOff, 0, s3m::kEmptyVolume, 0, 0)}, true},
      {"end of a sample without a loop", {NoteOn(kC4)}, false},
      {"volume set to 0", {NoteOn(kC4), Event(s3m::kEmptyNote, 0, 0, 0, 0)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s3m::S3mWriter writer;
    writer.EnableChannels(1);
    writer.AddInstrument(Steady(c.looped, 3000));
    writer.SetOrders({static_cast<std::uint8_t>(writer.AddPattern())});
    for (std::size_t row = 0; row < c.rows.size(); ++row) {
      writer.SetEvent(0, static_cast<int>(row), 0, c.rows[row]);
    }
    writer.SetEvent(0, 8, 0, Cmd('C', 0));
    const std::vector<int> left = RenderLeft(writer);
    const int level = *std::max_element(left.begin(), left.end());
    ASSERT_GT(level, 1000);
    EXPECT_LT(left.back(), level / 100) << "the sound has ended";
    EXPECT_LE(LargestStep(left), level / 16);
  }
}

}  // namespace
}  // namespace orvesta::sound::st3::testing
