// The length of a song as the flow alone gives it, against the frames the tick renderer plays
// up to the same end: the lead-in row, speed and tempo changes on the way, a break and a
// pattern delay. A song that never gets back to its start has no length.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "sound/SongLength.h"
#include "sound/tests/PlayerFixture.h"

namespace orvesta::sound {
namespace {

using testing::BasicSong;
using testing::Command;
using testing::Note;

// Frames the renderer plays with the lead-in, up to the tick at which the song has ended.
std::uint64_t RenderedFrames(const s3m::Module& module) {
  std::unique_ptr<TickRenderer> renderer;
  EXPECT_EQ(TickRenderer::Create(module, {.leadIn = true}, renderer), SoundError::kOk);
  std::array<std::int16_t, 2 * kMaxTickFrames> out{};
  TickStatus status;
  std::uint64_t frames = 0;
  for (int tick = 0; tick < 100000; ++tick) {
    const int played = renderer->RenderTick(out.data(), status);
    if (renderer->SongEnded()) return frames;
    frames += static_cast<std::uint64_t>(played);
  }
  return 0;
}

s3m::Module Read(const s3m::S3mWriter& writer) {
  const s3m::S3mBuildResult built = writer.Build();
  EXPECT_TRUE(built.Ok()) << built.error;
  s3m::Module module;
  EXPECT_EQ(s3m::ReadS3m(built.bytes, module), SoundError::kOk);
  return module;
}

TEST(SongLength, IsWhatTheRendererPlaysToTheEnd) {
  struct Case {
    const char* name;
    s3m::S3mWriter song;
  };
  s3m::S3mWriter plain = BasicSong(2, 2);
  plain.SetEvent(0, 0, 0, Note(s3m::S3mNote(4, 0)));
  s3m::S3mWriter changing = BasicSong(2, 2);
  changing.SetInitialSpeed(4);
  changing.SetInitialTempo(90);
  changing.SetEvent(0, 8, 0, Command('A', 3));      // speed 3 from row 8
  changing.SetEvent(0, 20, 1, Command('T', 200));   // tempo 200 from row 20
  changing.SetEvent(0, 30, 0, Command('S', 0xE2));  // row 30 twice more
  changing.SetEvent(1, 10, 1, Command('C', 0));     // the second pattern cut short
  Case cases[] = {{"two plain patterns", plain}, {"speed, tempo, delay and break", changing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const s3m::Module module = Read(c.song);
    const std::optional<std::uint64_t> frames = SongLengthFrames(module, 3600ull * kSampleRate);
    ASSERT_TRUE(frames.has_value());
    EXPECT_EQ(*frames, RenderedFrames(module));
  }
}

TEST(SongLength, ASongLongerThanTheLimitHasNone) {
  const s3m::Module module = Read(BasicSong(1, 4));
  const std::optional<std::uint64_t> whole = SongLengthFrames(module, 3600ull * kSampleRate);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(SongLengthFrames(module, *whole), whole) << "just within";
  EXPECT_EQ(SongLengthFrames(module, *whole - 1), std::nullopt);
}

}  // namespace
}  // namespace orvesta::sound
