#include "testsupport/OurRender.h"

#include <array>
#include <memory>

#include "sound/Player.h"
#include "sound/SoundError.h"

namespace orvesta::testsupport {
namespace {

// Shorter than any tick, so every tick's status is read once at least.
constexpr int kChunkFrames = 32;

}  // namespace

// The player hands out its frames the way a device takes them, and its statuses by the frame
// they start at: reading the status after each short chunk gives every row and where it began.
bool RenderWithOurPlayer(const sound::Module& module, RenderedSong& song, std::string& error) {
  song = {};
  std::unique_ptr<sound::Player> player;
  if (const sound::SoundError code = sound::Player::Create(module, player);
      code != sound::SoundError::kOk) {
    error = "our player refuses the module: " + std::string(sound::SoundErrorMessage(code));
    return false;
  }
  std::array<std::int16_t, kChunkFrames * 2> chunk{};
  sound::PlayerStatus status;
  std::uint64_t handedOut = 0;
  for (int leadIn = player->LeadInFrames(); leadIn > 0; leadIn -= kChunkFrames) {
    const int frames = leadIn < kChunkFrames ? leadIn : kChunkFrames;
    player->RenderAudio(chunk.data(), frames);
    handedOut += static_cast<std::uint64_t>(frames);
  }
  player->ReadStatus(handedOut, status);

  // This player shows the loop count already on the song's last tick: the song ends with
  // the first tick after that one.
  std::uint64_t lastTick = 0;
  const auto longest = static_cast<std::int64_t>(kLongestSongSeconds * kRenderRate);
  while (song.Frames() < longest) {
    const std::int64_t start = song.Frames();
    player->RenderAudio(chunk.data(), kChunkFrames);
    handedOut += kChunkFrames;
    const std::uint64_t tick = player->ReadStatus(handedOut, status);
    if (status.loopCount > 0) {
      if (lastTick == 0) lastTick = tick;
      if (tick != lastTick) break;
    }
    // The last tick may be its row's first as well (at speed 1).
    song.NoteRow(status.position, status.row, start);
    song.samples.insert(song.samples.end(), chunk.begin(), chunk.end());
  }
  return true;
}

}  // namespace orvesta::testsupport
