#pragma once
// One song rendered from its first row to its end, by our player or by a reference player:
// the 44100 Hz stereo PCM and the rows in the order they were played.

#include <cstdint>
#include <string>
#include <vector>

#include "sound/OutputFormat.h"

namespace orvesta::testsupport {

inline constexpr int kRenderRate = sound::kSampleRate;

// A row that started playing, and the frame at which it did (to within a few milliseconds on
// the reference side, which tells only which row a chunk of frames ended in).
struct RowStart {
  int position = 0;
  int row = 0;
  std::int64_t frame = 0;
  bool operator==(const RowStart& other) const {
    return position == other.position && row == other.row;
  }
};

struct RenderedSong {
  std::vector<std::int16_t> samples;  // interleaved left, right
  // A row is listed again only when another row came between: a reference player does not
  // tell one pass of a row from the next, so a row repeated in place (pattern delay, a loop
  // of one row) stands once in both players' flows.
  std::vector<RowStart> flow;
  std::int64_t Frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
  double Seconds() const { return static_cast<double>(Frames()) / kRenderRate; }
  void NoteRow(int position, int row, std::int64_t frame) {
    if (flow.empty() || flow.back().position != position || flow.back().row != row) {
      flow.push_back({position, row, frame});
    }
  }
};

// The longest song either side renders before it is taken as one that never ends.
inline constexpr double kLongestSongSeconds = 20 * 60;

}  // namespace orvesta::testsupport
