#pragma once
// Sound in the page. A browser gives a page no audio thread of its own that can call into the
// program, so the program renders ahead on its own thread, whenever it rests, and hands the
// frames to the page's AudioWorklet, which plays them and counts what was heard.

#include <cstdint>
#include <vector>

#include "sound/device/AudioDevice.h"

namespace orvesta::web {

class WebAudioDevice;

// The device of the running song, for the rests that keep its sound fed.
class SoundFeed {
 public:
  // Renders up to the amount the page should have queued ahead; nothing without a device.
  void TopUp();
  // How long the page can rest before the sound needs topping up again; without a device, as
  // long as it likes.
  std::uint64_t MicrosecondsUntilTopUp() const;
  // A song's sound is being fed.
  bool Playing() const;

 private:
  friend class WebAudioDevice;
  WebAudioDevice* device_ = nullptr;
};

class WebAudioDevice final : public sound::device::AudioDevice {
 public:
  explicit WebAudioDevice(SoundFeed& feed);
  ~WebAudioDevice() override;

  sound::SoundError Open() override;
  void Close() override;
  void Attach(sound::device::AudioSource* source) override;
  std::uint64_t FramesPlayed() const override;
  const char* Name() const override { return "webaudio"; }

  void TopUp();
  std::uint64_t MicrosecondsUntilTopUp() const;
  bool Attached() const { return source_ != nullptr; }

 private:
  SoundFeed& feed_;
  sound::device::AudioSource* source_ = nullptr;
  std::vector<std::int16_t> chunk_;
};

}  // namespace orvesta::web
