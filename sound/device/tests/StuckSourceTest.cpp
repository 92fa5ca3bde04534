// A source whose render never comes back (a song stuck inside a tick) must not hold the
// program: detaching it and closing the device return after their bound, and the device says
// the source is still in use, so that its owner keeps it alive.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>

#include "sound/device/SdlAudioDevice.h"
#include "sound/device/SilentAudioDevice.h"

namespace orvesta::sound::device {
namespace {

class HangingSource : public AudioSource {
 public:
  void RenderAudio(std::int16_t*, int) override {
    entered.store(true);
    entered.notify_all();
    while (!released.load()) released.wait(false);
  }
  std::atomic<bool> entered{false};
  std::atomic<bool> released{false};
};

struct DeviceCase {
  const char* name;
  std::function<std::unique_ptr<AudioDevice>()> make;
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
  *os << c.name;
}

class StuckSourceTest : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(StuckSourceTest, DetachingAndClosingReturnWhileTheRenderHangs) {
  std::unique_ptr<AudioDevice> device = GetParam().make();
  if (device->Open() != SoundError::kOk) GTEST_SKIP() << "the device does not open here";
  // Outlives the test: the device's thread may still be returning from it when the test ends.
  static HangingSource source;
  device->Attach(&source);
  source.entered.wait(false);
  EXPECT_FALSE(device->SourceStuck());
  device->Attach(nullptr);
  EXPECT_TRUE(device->SourceStuck());
  device->Close();
  source.released.store(true);
  source.released.notify_all();
}

INSTANTIATE_TEST_SUITE_P(
    Devices, StuckSourceTest,
    ::testing::Values(DeviceCase{"silent", [] { return std::make_unique<SilentAudioDevice>(); }},
                      // SDL's dummy driver calls back from a thread of its own, as a card does.
                      DeviceCase{"sdl",
                                 [] {
                                   setenv("SDL_AUDIODRIVER", "dummy", 1);
                                   return std::make_unique<SdlAudioDevice>();
                                 }}),
    [](const ::testing::TestParamInfo<DeviceCase>& device) {
      return std::string(device.param.name);
    });

}  // namespace
}  // namespace orvesta::sound::device
