#include "sound/XmpContext.h"

#include <algorithm>

#include "sound/AudioDevice.h"
#include "sound/St3Events.h"
#include "sound/St3Tempo.h"

namespace orvesta::sound {

XmpContext::XmpContext() : context_(xmp_create_context()) {}

XmpContext::~XmpContext() {
  if (started_) {
    xmp_end_player(context_);
  }
  if (loaded_) {
    xmp_release_module(context_);
  }
  xmp_free_context(context_);
}

bool XmpContext::Load(const Module& module) {
  if (loaded_ || module.fileBytes.empty()) {
    return false;
  }
  const std::vector<std::uint8_t> bytes = WithSt3Tempos(module);
  loaded_ =
      xmp_load_module_from_memory(context_, bytes.data(), static_cast<long>(bytes.size())) == 0;
  if (!loaded_) {
    return false;
  }
  xmp_module_info info{};
  xmp_get_module_info(context_, &info);
  // libxmp leaves out every order that names a pattern the file does not hold. With none
  // left it would play nothing at all (no tick, no end), so such a module is not taken.
  if (info.mod->len == 0) {
    xmp_release_module(context_);
    loaded_ = false;
    return false;
  }
  MendForSt3(*info.mod, HasFastSlides(module));
  return true;
}

bool XmpContext::Start() {
  if (!loaded_ || started_) {
    return false;
  }
  started_ = xmp_start_player(context_, kSampleRate, 0) == 0;
  // libxmp takes a personality only once the player runs; it sets the effect quirks at once,
  // before the first tick is played.
  return started_ && xmp_set_player(context_, XMP_PLAYER_MODE, XMP_MODE_ST3) == 0;
}

bool XmpContext::PlayTick(xmp_frame_info& info) {
  if (!started_ || xmp_play_frame(context_) != 0) {
    return false;
  }
  xmp_get_frame_info(context_, &info);
  return true;
}

void XmpContext::StartingPace(int& speed, int& tempo) const {
  xmp_frame_info info{};
  xmp_get_frame_info(context_, &info);
  speed = info.speed;
  tempo = info.bpm;
}

std::vector<std::uint8_t> XmpContext::InstrumentVolumes() const {
  std::vector<std::uint8_t> volumes;
  if (!loaded_) {
    return volumes;
  }
  xmp_module_info info{};
  xmp_get_module_info(context_, &info);
  for (int i = 0; i < info.mod->ins; ++i) {
    const xmp_instrument& instrument = info.mod->xxi[i];
    // 255 for an instrument without samples, which changes nothing when a pattern names it.
    volumes.push_back(instrument.nsm > 0
                          ? static_cast<std::uint8_t>(std::clamp(instrument.sub[0].vol, 0, 64))
                          : std::uint8_t{255});
  }
  return volumes;
}

}  // namespace orvesta::sound
