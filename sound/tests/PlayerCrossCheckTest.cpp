// Our channel volumes against libxmp's: libxmp tells the volume it mixes each channel at,
// which is the channel volume whenever no tremolo, tremor or global volume is at work. On
// songs without those the two must agree on every tick where libxmp hears the channel.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sound/S3mReader.h"
#include "sound/StatusTracker.h"
#include "sound/XmpContext.h"
#include "testsupport/SharedModules.h"

namespace orvesta::sound {
namespace {

constexpr std::uint8_t kTremor = 9;    // I
constexpr std::uint8_t kTremolo = 18;  // R

TEST(PlayerCrossCheck, ChannelVolumesAgreeWithLibxmpsMixingVolumes) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  // Each of these exercises slides, retriggers, parameter memory, delays or empty slots.
  const char* files[] = {"inside_out.s3m",
                         "basket.s3m",
                         "mm2flash.s3m",
                         "RetrigSlide.s3m",
                         "PatternDelaysRetrig.s3m",
                         "PortaSmpChange.s3m",
                         "OxxMemoryWithRetrig.s3m",
                         "NoCombinedSlidesOnFirstTick-Normal.s3m",
                         "NoCombinedSlidesOnFirstTick-Fast.s3m",
                         "ParamMemory.s3m"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    Module module;
    ASSERT_EQ(LoadS3mFile(std::string(ORVESTA_SHARED_MODULES) + "/" + file, module),
              SoundError::kOk);
    XmpContext xmp;
    ASSERT_TRUE(xmp.Load(module) && xmp.Start());
    StatusTracker tracker(module, DefaultVolumes(module));
    xmp_frame_info info{};
    int compared = 0;
    int differing = 0;
    for (int tick = 0; tick < 6000 && xmp.PlayTick(info); ++tick) {
      bool looped = false;
      const TickStatus status = tracker.Advance(
          {info.pos, info.pattern, info.row, info.frame, info.speed, info.bpm, false}, looped);
      for (int c = 0; c < status.status.channelCount; ++c) {
        const int theirs = std::min(info.channel_info[c].volume, std::uint8_t{63});
        const std::uint8_t command = status.status.channels[c].command;
        if (theirs == 0 || command == kTremor || command == kTremolo) {
          continue;  // silent, or libxmp's volume is modulated: nothing to compare
        }
        ++compared;
        if (status.status.channels[c].volume != theirs && ++differing <= 3) {
          ADD_FAILURE() << "position " << info.pos << " row " << info.row << " tick " << info.frame
                        << " channel " << c << ": ours " << int{status.status.channels[c].volume}
                        << ", libxmp " << theirs;
        }
      }
    }
    EXPECT_GT(compared, 200);
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace orvesta::sound
