#include "testsupport/OurRender.h"

#include <memory>
#include <vector>

#include "sound/SoundError.h"
#include "sound/TickRenderer.h"

namespace orvesta::testsupport {

// The renderer `--render` uses, one tick at a time with no lead-in. The song's last tick
// shows the raised loop count already, so that a reader of the status knows the song wraps
// after it: what is heard ends with that tick, where the next row would begin.
bool RenderWithOurPlayer(const sound::s3m::Module& module, RenderedSong& song, std::string& error,
                         sound::st3::RuleChoice rules, sound::opl::Emulator emulator) {
  song = {};
  std::unique_ptr<sound::TickRenderer> renderer;
  if (const sound::SoundError code = sound::TickRenderer::Create(
          module, {.leadIn = false, .rules = rules, .emulator = emulator}, renderer);
      code != sound::SoundError::kOk) {
    error = "our player refuses the module: " + std::string(sound::SoundErrorMessage(code));
    return false;
  }
  std::vector<std::int16_t> tick(static_cast<std::size_t>(sound::kMaxTickFrames) * 2);
  sound::TickStatus status;
  std::uint64_t rowsPlayed = 0;
  bool lastTickSeen = false;
  const auto longest = static_cast<std::int64_t>(kLongestSongSeconds * kRenderRate);
  while (song.Frames() < longest) {
    const int frames = renderer->RenderTick(tick.data(), status);
    const bool newRow = status.rowsPlayed != rowsPlayed;
    rowsPlayed = status.rowsPlayed;
    if (lastTickSeen && newRow) break;
    lastTickSeen = lastTickSeen || status.status.loopCount > 0;
    song.NoteRow(status.status.position, status.status.row, song.Frames());
    song.samples.insert(song.samples.end(), tick.begin(),
                        tick.begin() + static_cast<std::ptrdiff_t>(frames) * 2);
  }
  return true;
}

}  // namespace orvesta::testsupport
