// The player rendering on a thread of its own while the main thread reads the status (and
// sends the controls) as fast as it can, as the audio thread and the screen loop do. Run
// under the thread sanitizer too (tsan preset), which sees the races these cannot.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sound/tests/PlayerFixture.h"

namespace orvesta::sound::testing {
namespace {

constexpr int kChannels = 4;
constexpr int kSteps = 1500;
constexpr int kStepFrames = 441;  // half a tick: the ticks are split across device calls

// Every row of both patterns starts a note on channel 0 whose volume is the row number, so
// a status whose volume and row come from different ticks shows at once.
s3m::S3mWriter RowNumberedSong() {
  s3m::S3mWriter writer = BasicSong(kChannels, 2);
  for (int pattern = 0; pattern < 2; ++pattern) {
    for (int row = 0; row < s3m::kRowsPerPattern; ++row) {
      writer.SetEvent(pattern, row, 0,
                      Note(s3m::S3mNote(4, row % 12), 1, static_cast<std::uint8_t>(row)));
      writer.SetEvent(pattern, row, 1 + row % 3, Note(s3m::S3mNote(5, 0)));
    }
  }
  return writer;
}

class PlayerThreadTest : public PlayerFixture {
 protected:
  // Renders kSteps device calls on another thread, calling `poll` on this one meanwhile.
  template <typename Poll>
  int RenderWhilePolling(Poll poll) {
    std::atomic<bool> rendered{false};
    std::thread audio([this, &rendered] {
      for (int step = 0; step < kSteps; ++step) device_->Advance(kStepFrames);
      rendered = true;
    });
    // At least one poll, however soon a busy machine lets the other thread finish.
    int polls = 0;
    do {
      poll(polls);
      ++polls;
    } while (!rendered.load());
    audio.join();
    return polls;
  }

  void ExpectOneTick(const PlayerStatus& status) {
    if (status.newRow == 0 && status.channels[0].note == 0) return;  // before the first row
    ASSERT_LT(status.row, s3m::kRowsPerPattern);
    EXPECT_EQ(status.channels[0].volume, status.row) << "row and volume of different ticks";
  }
};

TEST_F(PlayerThreadTest, StatusReadDuringRenderingIsWholeAndEndsWhereOneThreadEnds) {
  ASSERT_TRUE(Play(RowNumberedSong()));
  PlayerStatus status;
  RenderWhilePolling([&](int) {
    ASSERT_EQ(sound_->GetPlayerStatus(status), SoundError::kOk);
    ExpectOneTick(status);
  });
  sound_->GetPlayerStatus(status);

  // The same frames on one thread give the same final status.
  const PlayerStatus threaded = status;
  TearDown();
  ASSERT_TRUE(Play(RowNumberedSong()));
  for (int step = 0; step < kSteps; ++step) device_->Advance(kStepFrames);
  sound_->GetPlayerStatus(status);
  EXPECT_EQ(threaded.position, status.position);
  EXPECT_EQ(threaded.row, status.row);
  EXPECT_EQ(threaded.loopCount, status.loopCount);
  for (int channel = 0; channel < kChannels; ++channel) {
    EXPECT_EQ(threaded.channels[channel].note, status.channels[channel].note) << channel;
    EXPECT_EQ(threaded.channels[channel].volumeBar, status.channels[channel].volumeBar) << channel;
  }
}

TEST_F(PlayerThreadTest, ControlsSentDuringRenderingAreTakenSafely) {
  ASSERT_TRUE(Play(RowNumberedSong()));
  PlayerStatus status;
  const int polls = RenderWhilePolling([&](int poll) {
    EXPECT_EQ(sound_->SetMasterVolume(poll % 65), SoundError::kOk);
    EXPECT_EQ(sound_->SetChannelVolume(poll % kChannels, poll % 2 ? 0 : 64), SoundError::kOk);
    if (poll % 500 == 0) {
      EXPECT_EQ(sound_->SetPlayPosition(poll / 500 % 2), SoundError::kOk);
    }
    std::int16_t panning = 0;
    EXPECT_EQ(sound_->GetChannelPanning(poll % kChannels, panning), SoundError::kOk);
    ASSERT_EQ(sound_->GetPlayerStatus(status), SoundError::kOk);
    ASSERT_LT(status.row, s3m::kRowsPerPattern);
    ASSERT_LT(status.position, 2);
  });
  EXPECT_GT(polls, 0);
}

}  // namespace
}  // namespace orvesta::sound::testing
