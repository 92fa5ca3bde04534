#pragma once
// The composer's tools: pitches and scales, a pen that writes cells into a pattern grid, and
// the line writers (drums from step strings, bass from chord roots, chords, melodies) that the
// six songs are arranged from.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/demo_songs/Song.h"

namespace orvesta::driver::demo_songs {

// A pitch counts semitones from C-0, so middle C (C-4, the note that plays a sample at its
// C2spd) is 48.
using Pitch = int;
inline constexpr Pitch kC4 = 48;

std::uint8_t NoteByte(Pitch pitch);

// `count` channels alternating left and right, from the left, each at its side's default
// panning (0..15); then the channels `placed` names moved to a panning of their own.
std::vector<ChannelLayout> AlternatingChannels(
    int count, int leftPanning, int rightPanning,
    std::initializer_list<std::pair<int, int>> placed = {});

struct Scale {
  Pitch tonic;               // the tonic in octave 0..7
  std::array<int, 7> steps;  // semitones of the seven degrees above the tonic
  // Degree 0 is the tonic; degrees wrap into the octaves above and below.
  Pitch At(int degree) const;
  static Scale Minor(Pitch tonic) { return {tonic, {0, 2, 3, 5, 7, 8, 10}}; }
  static Scale Major(Pitch tonic) { return {tonic, {0, 2, 4, 5, 7, 9, 11}}; }
};

// The chord of each bar as a scale degree (0 = i/I); its triad is degree, +2, +4.
using Progression = std::vector<int>;

class PatternPen {
 public:
  explicit PatternPen(PatternGrid& grid) : grid_(grid) {}

  void Note(int row, int channel, Pitch pitch, int instrument, int volume = -1);
  void KeyOff(int row, int channel);
  void Volume(int row, int channel, int volume);
  void Effect(int row, int channel, char letter, std::uint8_t parameter);
  Cell& At(int row, int channel) { return grid_.rows[row][channel]; }

  // One character per row, repeated to fill the pattern: 'X' strikes at volume 64, 'x' at
  // loud, 'o' at soft, 'c' at soft with a note cut after two ticks, '.' nothing.
  void Drums(int channel, int instrument, std::string_view steps, int loud, int soft,
             Pitch pitch = kC4, int fromRow = 0, int toRow = kRows);

  // A bass line over one bar per 16 rows: 'r' root, 'o' root an octave up, 'f' fifth,
  // 't' third, 'R' root with a slide down into it, '-' key-off, '.' nothing.
  void Bass(int channel, int instrument, const Scale& scale, const Progression& bars,
            std::string_view bar, Pitch octaveBase, int volume, int fromBar = 0);

  // The triad of every bar, one note per channel, struck on the bar's first row.
  void Chords(const std::vector<int>& channels, int instrument, const Scale& scale,
              const Progression& bars, Pitch around, int volume);

  // One chord-root note per bar on an arpeggiating channel (J with the chord's intervals).
  void Arpeggio(int channel, int instrument, const Scale& scale, const Progression& bars,
                Pitch around, int volume);

  // A melody: the rhythm has one character per row: 'x' a new note, 'g' a new note reached
  // by tone portamento, '-' the note held (vibrato on long holds), '.' silence (key-off after
  // a note), ' ' nothing. Notes fall on chord tones on the beat and move by step between.
  void Melody(int channel, int instrument, const Scale& scale, const Progression& bars,
              std::string_view rhythm, int lowDegree, int highDegree, std::uint32_t seed,
              int volume, bool vibrato = true);

 private:
  PatternGrid& grid_;
};

// Copies a grid, so variations can start from a finished pattern.
inline PatternGrid CopyOf(const PatternGrid& grid) {
  return grid;
}

}  // namespace orvesta::driver::demo_songs
