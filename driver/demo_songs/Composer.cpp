/*
 * Turns musical shorthand (scale degrees, chord progressions and step strings) into cells of a
 * pattern grid. ChordAt picks the chord of a row, Scale::At turns degrees into pitches, and the
 * line writers pass the result to Note, KeyOff and Effect, which write straight into the grid the
 * pen refers to. A later call on the same cell replaces the fields it sets and leaves the others,
 * so order matters where lines share a channel.
 */
#include "driver/demo_songs/Composer.h"

#include <algorithm>
#include <cstdlib>

namespace orvesta::driver::demo_songs {

namespace {

// C++ division rounds toward zero; this rounds down, as Scale::At needs below the tonic: -1 and -7
// over 7 both give -1. b must be positive.
int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The octave of pitch nearest to target.
Pitch Nearest(Pitch pitch, Pitch target) {
  while (pitch - target > 6) pitch -= 12;
  while (target - pitch > 6) pitch += 12;
  return pitch;
}

// bars must not be empty, or the modulo divides by zero. A short progression repeats: with two
// chords, row 40 is in bar 2 and gets chord 0 again.
int ChordAt(const Progression& bars, int row) {
  return bars[static_cast<std::size_t>(row / 16) % bars.size()];
}

}  // namespace

// Octave in the high four bits, semitone in the low four: pitch 48 becomes 0x40, and the clamp's
// upper limit, 95, becomes 0x7B.
std::uint8_t NoteByte(Pitch pitch) {
  pitch = std::clamp(pitch, 0, 8 * 12 - 1);
  return static_cast<std::uint8_t>((pitch / 12) * 16 + pitch % 12);
}

std::vector<ChannelLayout> AlternatingChannels(int count, int leftPanning, int rightPanning,
                                               std::initializer_list<std::pair<int, int>> placed) {
  std::vector<ChannelLayout> channels;
  for (int channel = 0; channel < count; ++channel) {
    const bool right = channel % 2 == 1;
    channels.push_back({.right = right, .panning = right ? rightPanning : leftPanning});
  }
  for (const auto& [channel, panning] : placed) {
    channels[static_cast<std::size_t>(channel)].panning = panning;
  }
  return channels;
}

Pitch Scale::At(int degree) const {
  const int octave = FloorDiv(degree, 7);
  return tonic + 12 * octave + steps[static_cast<std::size_t>(degree - 7 * octave)];
}

void PatternPen::Note(int row, int channel, Pitch pitch, int instrument, int volume) {
  Cell& cell = At(row, channel);
  cell.note = NoteByte(pitch);
  cell.instrument = static_cast<std::uint8_t>(instrument);
  if (volume >= 0) cell.volume = static_cast<std::uint8_t>(std::min(volume, 64));
}

void PatternPen::KeyOff(int row, int channel) {
  Cell& cell = At(row, channel);
  cell.note = kKeyOff;
  cell.instrument = 0;
}

void PatternPen::Volume(int row, int channel, int volume) {
  At(row, channel).volume = static_cast<std::uint8_t>(std::clamp(volume, 0, 64));
}

void PatternPen::Effect(int row, int channel, char letter, std::uint8_t parameter) {
  Cell& cell = At(row, channel);
  cell.command = sound::s3m::S3mCommand(letter);
  cell.parameter = parameter;
}

void PatternPen::Drums(int channel, int instrument, std::string_view steps, int loud, int soft,
                       Pitch pitch, int fromRow, int toRow) {
  for (int row = fromRow; row < toRow; ++row) {
    const char step = steps[static_cast<std::size_t>(row - fromRow) % steps.size()];
    switch (step) {
      case 'X':
        Note(row, channel, pitch, instrument, 64);
        break;
      case 'x':
        Note(row, channel, pitch, instrument, loud);
        break;
      case 'o':
        Note(row, channel, pitch, instrument, soft);
        break;
      case 'c':
        Note(row, channel, pitch, instrument, soft);
        Effect(row, channel, 'S', 0xC2);
        break;
      default:
        break;
    }
  }
}

void PatternPen::Bass(int channel, int instrument, const Scale& scale, const Progression& bars,
                      std::string_view bar, Pitch octaveBase, int volume, int fromBar) {
  for (int row = fromBar * 16; row < kRows; ++row) {
    const int degree = ChordAt(bars, row);
    // The loops below fold the root into the octave that starts at octaveBase: in a minor scale on
    // 48 with a base of 24, degree 5 is 56 and drops to 32.
    Pitch root = scale.At(degree);
    while (root < octaveBase) root += 12;
    while (root >= octaveBase + 12) root -= 12;
    const char step = bar[static_cast<std::size_t>(row % 16) % bar.size()];
    switch (step) {
      case 'r':
        Note(row, channel, root, instrument, volume);
        break;
      case 'o':
        Note(row, channel, root + 12, instrument, volume);
        break;
      case 'f':
        Note(row, channel, root + scale.At(degree + 4) - scale.At(degree), instrument, volume);
        break;
      case 't':
        Note(row, channel, root + scale.At(degree + 2) - scale.At(degree), instrument, volume);
        break;
      case 'R':
        Note(row, channel, root, instrument, volume);
        Effect(row, channel, 'G', 0x30);
        break;
      case '-':
        KeyOff(row, channel);
        break;
      default:
        break;
    }
  }
}

void PatternPen::Chords(const std::vector<int>& channels, int instrument, const Scale& scale,
                        const Progression& bars, Pitch around, int volume) {
  for (int row = 0; row < kRows; row += 16) {
    const int degree = ChordAt(bars, row);
    for (std::size_t i = 0; i < channels.size(); ++i) {
      // Root, third and fifth in turn, so a fourth channel doubles the root; targets four
      // semitones apart spread the voices upward.
      const Pitch tone = scale.At(degree + 2 * static_cast<int>(i % 3));
      Note(row, channels[i], Nearest(tone, around + 4 * static_cast<int>(i)), instrument, volume);
    }
  }
}

void PatternPen::Arpeggio(int channel, int instrument, const Scale& scale, const Progression& bars,
                          Pitch around, int volume) {
  for (int row = 0; row < kRows; ++row) {
    const int degree = ChordAt(bars, row);
    const int third = scale.At(degree + 2) - scale.At(degree);
    const int fifth = scale.At(degree + 4) - scale.At(degree);
    if (row % 16 == 0) Note(row, channel, Nearest(scale.At(degree), around), instrument, volume);
    // The command acts only on the row that carries it, so each row gets one. A minor triad gives
    // 0x37.
    Effect(row, channel, 'J', static_cast<std::uint8_t>(third << 4 | fifth));
  }
}

void PatternPen::Melody(int channel, int instrument, const Scale& scale, const Progression& bars,
                        std::string_view rhythm, int lowDegree, int highDegree, std::uint32_t seed,
                        int volume, bool vibrato) {
  Rng rng(seed);
  int degree = (lowDegree + highDegree) / 2;
  bool sounding = false;
  int held = 0;
  for (int row = 0; row < kRows && row < static_cast<int>(rhythm.size()); ++row) {
    const char step = rhythm[static_cast<std::size_t>(row)];
    if (step == 'x' || step == 'g') {
      if (row % 4 == 0) {
        // On the beat: the chord tone nearest to where the line is, one of the two closest.
        const int chord = ChordAt(bars, row);
        // Offsets 0, 2 and 4 above the chord's root pass; 6 is even too, but it is the seventh.
        // Adding 7 before the second modulo keeps the offset positive for degrees below the chord.
        std::vector<int> tones;
        for (int d = lowDegree - 7; d <= highDegree + 7; ++d) {
          if (((d - chord) % 7 + 7) % 7 % 2 == 0 && ((d - chord) % 7 + 7) % 7 != 6 &&
              d >= lowDegree && d <= highDegree) {
            tones.push_back(d);
          }
        }
        std::sort(tones.begin(), tones.end(),
                  [&](int a, int b) { return std::abs(a - degree) < std::abs(b - degree); });
        if (!tones.empty()) {
          // A line already on a chord tone has itself as the nearest, so without the second choice
          // it would just repeat.
          degree = tones[tones.size() > 1 && rng.Uniform() < 0.4 ? 1 : 0];
        }
      } else {
        // A draw of 0 becomes a step up, so off the beat the line repeats a note only where the
        // clamp holds it at the edge of its range.
        const int move = static_cast<int>(rng.Next() % 5) - 2;  // -2..2
        degree = std::clamp(degree + (move == 0 ? 1 : move), lowDegree, highDegree);
      }
      Note(row, channel, scale.At(degree), instrument, volume);
      // A glide needs a sounding note to slide from; after silence 'g' is struck like 'x'. This
      // must follow Note, which would otherwise write the instrument number back.
      if (step == 'g' && sounding) {
        At(row, channel).instrument = 0;
        Effect(row, channel, 'G', 0x18);
      }
      sounding = true;
      held = 0;
    } else if (step == '-' && sounding) {
      // The count restarts at each note, so in "x---" the first held row stays plain and the next
      // two get vibrato.
      if (vibrato && ++held >= 2) Effect(row, channel, 'H', 0x43);
    } else if (step == '.' && sounding) {
      KeyOff(row, channel);
      sounding = false;
    }
  }
}

}  // namespace orvesta::driver::demo_songs
