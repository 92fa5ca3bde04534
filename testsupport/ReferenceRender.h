#pragma once
// A module rendered by Debian's libopenmpt, the reference the tests hold our player against:
// 44100 Hz stereo, linear interpolation, full stereo separation, no master gain, from the
// first row to the end of the song, played once.
//
// The level libopenmpt 0.6.9 gives an S3M, measured on generated one-sample modules (a
// constant sample at full scale, one channel; `orvesta-refcheck --level` repeats it). A
// channel adds to each side
//   sample (as a fraction of full scale) * volume/64 * G/64 * M/128 * pan gain
// with G the header's global volume, values above 64 taken as 64 (0 is silence); M the
// mixing volume (the low seven bits of the master-volume byte), below 16 taken as 16 and 0 as
// 48. With the stereo flag (bit 7) set, the pan gain of a 0 (left) .. 15 (right) panning p is
// (15 - p)/15 on the left and p/15 on the right, so a channel of the default left panning 3
// plays at 0.8 and 0.2. With it clear the song is mono: every channel at 1/2 on both sides,
// and M becomes round(M * 8/11). The number of channels enabled changes nothing (no pre-amp
// by channel count); the sides are summed and clipped to 16 bits.
//
// Its ticks last whole frames, floor(44100 * 5 / (2 * tempo)), nothing carried from one tick
// to the next (tempo 130: 848 frames every tick, not 848.08 on average); a header tempo of
// 32 plays as 32.

#include <cstdint>
#include <span>
#include <string>

#include "testsupport/RenderedSong.h"

namespace orvesta::testsupport {

// Renders the bytes of a module file; false with error set when libopenmpt cannot load it.
//
// playOnTo > 0: plays on past the song's end, as libopenmpt goes on when asked to repeat, until
// that many frames are rendered; for a look at where the song would have gone.
bool RenderWithLibopenmpt(std::span<const std::uint8_t> fileBytes, RenderedSong& song,
                          std::string& error, std::int64_t playOnTo = 0);

}  // namespace orvesta::testsupport
