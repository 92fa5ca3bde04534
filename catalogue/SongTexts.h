#pragma once
// The catalogue's run-time texts: the sample-name tables, filled once at start-up, and the
// comment buffer that each playback loads its song's comment into. The driver owns one
// SongTexts, so the program keeps no state of its own outside it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/SongCatalogue.h"

namespace orvesta::catalogue {

struct SampleNameTable {
  std::array<std::string, kMaxSampleSlots> names;  // element k - 1 names instrument k
  int slotCount = 0;                               // N: instruments 1..N have an entry

  // The name of instrument k, or the empty text when k is outside 1..N.
  std::string_view Name(int instrument) const;
};

struct SongComment {
  std::array<std::string, kMaxCommentLines> lines;  // element n - 1 holds line n
  std::uint8_t lineCount = 0;

  // Line n (1-based), or the empty text outside the buffer.
  std::string_view Line(int number) const;
};

class SongTexts {
 public:
  // Fills the six sample-name tables from the catalogue.
  void InitSampleNames();
  // Copies the song's comment into the buffer and sets the line count. Lines above the new
  // count keep what an earlier song left there; the panel never shows them.
  void LoadSongTexts(unsigned menuRow);

  // The name of an instrument of song 1-6, or the empty text when it has none.
  std::string_view SampleName(int songNumber, int instrument) const;
  const SampleNameTable& SampleNames(int songNumber) const;
  const SongComment& Comment() const { return comment_; }

 private:
  std::array<SampleNameTable, kSongCount> sampleNames_;
  SongComment comment_;
};

}  // namespace orvesta::catalogue
