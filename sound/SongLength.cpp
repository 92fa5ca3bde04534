#include "sound/SongLength.h"

#include <array>

#include "sound/TickRenderer.h"
#include "sound/mix/Sample.h"
#include "sound/st3/Song.h"

namespace orvesta::sound {

std::optional<std::uint64_t> SongLengthFrames(const s3m::Module& module,
                                              std::uint64_t longestFrames) {
  // Where the song goes does not hang on its sample data, so none is decoded: a channel whose
  // instrument has no decoded sample keeps its rules and plays nothing.
  static const std::vector<mix::Sample> kNoSamples;
  st3::Song song(module, kNoSamples);
  if (!song.Playable()) return std::nullopt;
  // The player counts a whole row's ticks at the starting speed and tempo before the first row.
  std::uint64_t frames = static_cast<std::uint64_t>(song.Speed()) *
                         static_cast<std::uint64_t>(TickFrames(song.Tempo()));
  // Where the song goes does not hang on what the voices do, so none is said to sound.
  const std::array<bool, kMaxChannels> silent{};
  std::array<mix::VoiceControl, kMaxChannels> voices{};
  TickStatus status;
  while (frames <= longestFrames) {
    song.PlayTick(silent, voices, status);
    if (status.status.loopCount > 0) return frames;
    frames += static_cast<std::uint64_t>(TickFrames(song.Tempo()));
  }
  return std::nullopt;
}

}  // namespace orvesta::sound
