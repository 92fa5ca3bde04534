#include "testsupport/ReferenceRender.h"

#include <libopenmpt/libopenmpt.h>

#include <array>
#include <memory>

namespace orvesta::testsupport {
namespace {

// Far shorter than the shortest tick (tempo 255: 432 frames), so no row passes unseen
// between two looks at the current row.
constexpr std::size_t kChunkFrames = 32;
constexpr std::int32_t kLinearInterpolation = 2;

struct ModuleDeleter {
  void operator()(openmpt_module* module) const { openmpt_module_destroy(module); }
};

}  // namespace

bool RenderWithLibopenmpt(std::span<const std::uint8_t> fileBytes, RenderedSong& song,
                          std::string& error, std::int64_t playOnTo) {
  song = {};
  int code = 0;
  const char* message = nullptr;
  std::unique_ptr<openmpt_module, ModuleDeleter> module(
      openmpt_module_create_from_memory2(fileBytes.data(), fileBytes.size(), nullptr, nullptr,
                                         nullptr, nullptr, &code, &message, nullptr));
  if (!module) {
    error = std::string("libopenmpt cannot load the module: ") +
            (message != nullptr ? message : "no reason given");
    openmpt_free_string(message);
    return false;
  }
  openmpt_module* mod = module.get();
  // Subsong 0 is the song from the first order; "stop" ends the render where the song ends
  // instead of fading out or starting again.
  openmpt_module_select_subsong(mod, 0);
  openmpt_module_set_repeat_count(mod, playOnTo > 0 ? -1 : 0);
  openmpt_module_ctl_set_text(mod, "play.at_end", "stop");
  openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                  kLinearInterpolation);
  openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT, 100);
  openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, 0);

  const auto longest =
      playOnTo > 0 ? playOnTo : static_cast<std::int64_t>(kLongestSongSeconds * kRenderRate);
  std::array<std::int16_t, kChunkFrames * 2> chunk{};
  while (song.Frames() < longest) {
    const std::int64_t start = song.Frames();
    const std::size_t frames =
        openmpt_module_read_interleaved_stereo(mod, kRenderRate, kChunkFrames, chunk.data());
    if (frames == 0) break;
    // A short read has met the song's end, after which the current row is the one the song
    // would go on with.
    if (frames == kChunkFrames) {
      song.NoteRow(openmpt_module_get_current_order(mod), openmpt_module_get_current_row(mod),
                   start);
    }
    song.samples.insert(song.samples.end(), chunk.begin(),
                        chunk.begin() + static_cast<std::ptrdiff_t>(frames * 2));
  }
  return true;
}

}  // namespace orvesta::testsupport
