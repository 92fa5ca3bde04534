// orvesta-fuzz-seeds DIR: writes the starting inputs of the fuzz targets into DIR/module,
// DIR/crunched_screen and DIR/terminal_input. The modules come from our S3M writer, so they
// are laid out as the project's own songs are and reach the player quickly; beside them the
// same song damaged in one place each (header, counts, pointers, packing, loops), since the
// fuzzer finds its way past a check far sooner from right beside it; the screens are
// the disk's two images; the terminal inputs are the key sequences terminals send.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "screen/CrunchedScreen.h"
#include "sound/s3m/S3mWriter.h"

namespace {

using namespace orvesta::sound::s3m;
namespace fs = std::filesystem;

bool WriteBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A square wave of 96 frames with a period of 24: frames 0-11 are low, 12-23 high, and so on. The
// level is 90 for 8 bits and 90 * 200 = 18000 for 16 bits, each within its signed range. The loop
// runs from frame 16 to 96, the wave's very end.
S3mInstrument Wave(bool sixteenBit, bool loop, std::uint8_t volume) {
  S3mInstrument instrument;
  instrument.name = "seed wave";
  instrument.sixteenBit = sixteenBit;
  for (int i = 0; i < 96; ++i) {
    const int level = (i / 12) % 2 ? 90 : -90;
    instrument.data.push_back(static_cast<std::int16_t>(sixteenBit ? level * 200 : level));
  }
  instrument.loop = loop;
  instrument.loopBegin = loop ? 16 : 0;
  instrument.loopEnd = loop ? 96 : 0;
  instrument.volume = volume;
  return instrument;
}

// A command of 0 means no effect; it is stored as 0 and not passed through `S3mCommand`, which is
// meant for letters.
PatternEvent Event(std::uint8_t note, std::uint8_t instrument, std::uint8_t volume, char command,
                   std::uint8_t parameter) {
  return {0, note, instrument, volume, command ? S3mCommand(command) : std::uint8_t{0}, parameter};
}

// A short song: every effect letter once, notes and key-offs, with the header details a
// variant asks for.
struct Variant {
  const char* name;
  int channels;
  std::uint8_t tempo;
  bool sixteenBit;
  bool defaultPanning;
  bool signedSamples;
};

// The order list plays the first pattern, passes the 254 marker and plays the second, whose last
// row jumps back to order 0. The looped wave is added before the plain one and two patterns are
// made; the damages in `kDamages` count on that order and on both pairs being there.
S3mBuildResult BuildSeedSong(const Variant& variant) {
  S3mWriter writer;
  writer.SetSongName(variant.name);
  writer.SetInitialTempo(variant.tempo);
  writer.SetSignedSamples(variant.signedSamples);
  writer.EnableChannels(variant.channels);
  if (variant.defaultPanning) {
    for (int channel = 0; channel < variant.channels; ++channel) {
      // Pan positions step by 5 within 0..15, so channels 0 to 4 get 0, 5, 10, 15 and 4. The
      // second field wraps too: channel 16 gets 0 again.
      writer.SetChannel(channel, {true, static_cast<std::uint8_t>(channel % 16),
                                  static_cast<std::uint8_t>(channel * 5 % 16)});
    }
  }
  const int looped = writer.AddInstrument(Wave(variant.sixteenBit, true, 64));
  const int plain = writer.AddInstrument(Wave(variant.sixteenBit, false, 40));
  const int first = writer.AddPattern();
  const int second = writer.AddPattern();
  int row = 0;
  // The 26 letters take every second row, 0 to 50, and move one channel on each time. With 4
  // channels 'A' is at row 0 on channel 0, and 'E' at row 8 is back on channel 0. The row also
  // serves as the volume, which therefore stays at 50 or below.
  for (char letter = 'A'; letter <= 'Z'; ++letter, row += 2) {
    const int channel = row / 2 % variant.channels;
    const std::uint8_t parameter = letter == 'T' ? 20 : letter == 'A' ? 3 : 0x21;
    writer.SetEvent(first, row, channel,
                    Event(S3mNote(4, row % 12), row % 4 ? looped : plain,
                          static_cast<std::uint8_t>(row), letter, parameter));
  }
  writer.SetEvent(first, 60, 0, Event(kNoteOff, 0, kEmptyVolume, 0, 0));
  // Sixteen notes, one every fourth row, climbing from octave 3 to octave 6 as `r / 16` goes from
  // 0 to 3.
  for (int r = 0; r < kRowsPerPattern; r += 4) {
    writer.SetEvent(second, r, r / 4 % variant.channels,
                    Event(S3mNote(3 + r / 16, r % 12), looped, 64, 'D', 0x0F));
  }
  writer.SetEvent(second, 63, 0, Event(kEmptyNote, 0, kEmptyVolume, 'B', 0));
  writer.SetOrders({static_cast<std::uint8_t>(first), 254, static_cast<std::uint8_t>(second), 255});
  return writer.Build();
}

bool WriteModules(const fs::path& dir) {
  const Variant variants[] = {
      {"plain", 4, 125, false, false, false},  {"sixteen", 8, 150, true, false, false},
      {"panned", 16, 255, false, true, false}, {"slow", 2, 20, false, false, true},
      {"wide", 32, 64, true, true, true},
  };
  for (const Variant& variant : variants) {
    const S3mBuildResult built = BuildSeedSong(variant);
    if (!built.Ok()) {
      std::fprintf(stderr, "orvesta-fuzz-seeds: %s: %s\n", variant.name, built.error.c_str());
      return false;
    }
    if (!WriteBytes(dir / (std::string(variant.name) + ".s3m"), built.bytes)) return false;
  }
  return true;
}

// The S3M layout the damaged seeds reach into: the header's fields, then the parapointers of
// instruments and patterns (16-byte paragraphs) behind the order list.
struct Layout {
  std::size_t orderCount = 0;
  std::size_t instrumentCount = 0;
  std::size_t patternCount = 0;
  // With 4 orders and 2 instruments the instrument pointers are at 0x64 and 0x66 and the pattern
  // pointers at 0x68 and 0x6A.
  std::size_t InstrumentPointerAt(std::size_t i) const { return 0x60 + orderCount + 2 * i; }
  std::size_t PatternPointerAt(std::size_t i) const {
    return InstrumentPointerAt(instrumentCount) + 2 * i;
  }
};

// Little-endian: the bytes 0x34 0x12 give 0x1234. Nothing here checks the range, so the caller
// must know that `at + 1` is inside the file.
std::uint16_t Get16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, static_cast<std::uint16_t>(value));
  Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// Reads the counts as they stand in the bytes now. A damage that changes a count must look up its
// offsets first, or every pointer position computed afterwards moves.
Layout ReadLayout(const std::vector<std::uint8_t>& bytes) {
  return {Get16(bytes, 0x20), Get16(bytes, 0x22), Get16(bytes, 0x24)};
}
// The file offset of an instrument's header: a stored pointer of 0x0010 means 0x10 * 16 = 0x100.
std::size_t InstrumentAt(const std::vector<std::uint8_t>& bytes, std::size_t i) {
  return std::size_t{Get16(bytes, ReadLayout(bytes).InstrumentPointerAt(i))} * 16;
}
// The offset of the pattern's 16-bit length word; the packed events begin two bytes later.
std::size_t PatternAt(const std::vector<std::uint8_t>& bytes, std::size_t i) {
  return std::size_t{Get16(bytes, ReadLayout(bytes).PatternPointerAt(i))} * 16;
}

using Damage = void (*)(std::vector<std::uint8_t>&);

// One fault each, in the places a reader must check before it trusts the file: the header and
// its counts, the parapointers, the packed pattern data and the sample lengths and loops. Each
// starts from a good song, so the fuzzer begins right beside the checks instead of far from
// them.
constexpr std::pair<const char*, Damage> kDamages[] = {
    {"magic-wrong", [](auto& b) { b[0x2C] = 'X'; }},
    {"type-not-16", [](auto& b) { b[0x1D] = 17; }},
    {"orders-zero", [](auto& b) { Put16(b, 0x20, 0); }},
    {"orders-past-end", [](auto& b) { Put16(b, 0x20, 0xFFFF); }},
    {"orders-all-markers",
     [](auto& b) {
       // 254 is the marker that playback skips, so the list keeps its length but names no pattern
       // to play.
       for (std::size_t i = 0; i < ReadLayout(b).orderCount; ++i) b[0x60 + i] = 254;
     }},
    {"order-past-patterns", [](auto& b) { b[0x60] = 200; }},
    {"instruments-over-99", [](auto& b) { Put16(b, 0x22, 120); }},
    {"patterns-over-256", [](auto& b) { Put16(b, 0x24, 300); }},
    {"speed-zero-tempo-zero",
     [](auto& b) {
       // Header byte 0x31 is the initial speed and 0x32 the initial tempo.
       b[0x31] = 0;
       b[0x32] = 0;
     }},
    {"speed-and-volumes-max",
     [](auto& b) {
       // 0x30 is the global volume, 0x31 the speed and 0x33 the master volume, where 0x7F sets all
       // seven volume bits and leaves the top bit clear.
       b[0x30] = 255;
       b[0x31] = 255;
       b[0x33] = 0x7F;
     }},
    {"flags-all-set",
     [](auto& b) {
       Put16(b, 0x26, 0xFFFF);
       Put16(b, 0x28, 0x1300);
     }},
    {"channels-disabled-and-odd",
     [](auto& b) {
       // Bit 7 marks a channel as disabled, and the OR sets it in all 32 entries. The cast drops
       // what exceeds a byte: entry 31 gives 279 | 0x80 = 0x197, stored as 0x97.
       for (std::size_t i = 0; i < 32; ++i) b[0x40 + i] = static_cast<std::uint8_t>(0x80 | i * 9);
     }},
    {"panning-table-cut",
     [](auto& b) {
       // 252 announces a panning table right behind the last pattern pointer. Asking for the
       // pointer one past the last pattern gives the table's start, so 5 of its 32 bytes remain.
       b[0x35] = 252;
       b.resize(ReadLayout(b).PatternPointerAt(ReadLayout(b).patternCount) + 5);
     }},
    {"instrument-pointer-zero", [](auto& b) { Put16(b, ReadLayout(b).InstrumentPointerAt(0), 0); }},
    {"instrument-pointer-past-end",
     [](auto& b) { Put16(b, ReadLayout(b).InstrumentPointerAt(0), 0xFFFF); }},
    {"instrument-pointer-into-header",
     [](auto& b) { Put16(b, ReadLayout(b).InstrumentPointerAt(1), 2); }},
    {"instrument-tag-wrong", [](auto& b) { b[InstrumentAt(b, 0) + 0x4C] = 'X'; }},
    {"instrument-adlib", [](auto& b) { b[InstrumentAt(b, 0)] = 2; }},
    {"sample-past-end",
     [](auto& b) {
       // The sample's paragraph number has 24 bits, the high byte at 0x0D and the low word at
       // 0x0E. All ones put the sample at 0xFFFFFF * 16, about 256 MB into the file.
       const std::size_t at = InstrumentAt(b, 0);
       b[at + 0x0D] = 0xFF;
       Put16(b, at + 0x0E, 0xFFFF);
     }},
    {"sample-longer-than-file", [](auto& b) { Put32(b, InstrumentAt(b, 0) + 0x10, 0xFFFFFFFF); }},
    {"sample-empty-with-loop", [](auto& b) { Put32(b, InstrumentAt(b, 0) + 0x10, 0); }},
    {"loop-end-before-begin",
     [](auto& b) {
       // Instrument 0 is the looped wave, which is why the loop damages use it. Its loop begin is
       // at 0x14 and its loop end at 0x18.
       const std::size_t at = InstrumentAt(b, 0);
       Put32(b, at + 0x14, 90);
       Put32(b, at + 0x18, 10);
     }},
    {"loop-past-sample",
     [](auto& b) {
       const std::size_t at = InstrumentAt(b, 0);
       // Frame 95 is the last of the wave's 96, so the begin is still valid and only the end is
       // out of range.
       Put32(b, at + 0x14, 95);
       Put32(b, at + 0x18, 100000);
     }},
    {"loop-one-frame",
     [](auto& b) {
       const std::size_t at = InstrumentAt(b, 0);
       // The end is exclusive, so this loop repeats frame 40 alone.
       Put32(b, at + 0x14, 40);
       Put32(b, at + 0x18, 41);
     }},
    {"sample-flags-all", [](auto& b) { b[InstrumentAt(b, 1) + 0x1F] = 0xFF; }},
    {"sample-packed", [](auto& b) { b[InstrumentAt(b, 1) + 0x1E] = 1; }},
    {"sample-speed-zero-volume-max",
     [](auto& b) {
       const std::size_t at = InstrumentAt(b, 1);
       // 0x20 holds the sample's playing rate and 0x1C its default volume, which in S3M goes up to
       // 64.
       Put32(b, at + 0x20, 0);
       b[at + 0x1C] = 255;
     }},
    {"pattern-pointer-zero", [](auto& b) { Put16(b, ReadLayout(b).PatternPointerAt(0), 0); }},
    {"pattern-pointer-past-end",
     [](auto& b) { Put16(b, ReadLayout(b).PatternPointerAt(1), 0xFFF0); }},
    {"pattern-pointer-into-sample",
     [](auto& b) {
       // Pattern 0 now starts at instrument 0's header, so the first two bytes of that header are
       // read as the packed length.
       Put16(b, ReadLayout(b).PatternPointerAt(0), Get16(b, ReadLayout(b).InstrumentPointerAt(0)));
     }},
    {"pattern-length-short", [](auto& b) { Put16(b, PatternAt(b, 0), 3); }},
    {"pattern-length-huge", [](auto& b) { Put16(b, PatternAt(b, 0), 0xFFFF); }},
    {"pattern-rows-never-end",
     [](auto& b) {
       const std::size_t at = PatternAt(b, 1);
       const std::size_t length = Get16(b, at);
       // The length word counts itself, hence the start at 2. The test looks at the byte alone, so
       // a zero that is event data changes along with the row ends.
       for (std::size_t i = 2; i < length && at + i < b.size(); ++i) {
         if (b[at + i] == 0) b[at + i] = 0x21;  // every row end becomes a note for channel 1
       }
     }},
    {"pattern-events-cut",
     [](auto& b) {
       const std::size_t at = PatternAt(b, 0);
       // Keeps the length word and 5 bytes of events, while the length still announces the whole
       // pattern. `at` has to be read before the cut.
       b.resize(at + 7);
     }},
    {"pattern-every-mask",
     [](auto& b) {
       const std::size_t at = PatternAt(b, 0) + 2;
       // A byte with its top three bits set announces note and instrument, volume, and command
       // with parameter: 5 more bytes, which makes the step 6. The low five bits are the channel,
       // so i = 0, 6, 12 and 18 write 0xE0, 0xFE, 0xFC and 0xFA.
       for (std::size_t i = 0; i < 24 && at + i < b.size(); i += 6) {
         b[at + i] = static_cast<std::uint8_t>(0xE0 | (i * 5 % 32));
       }
     }},
    {"file-cut-in-header", [](auto& b) { b.resize(0x50); }},
    {"file-cut-in-pointers", [](auto& b) { b.resize(ReadLayout(b).InstrumentPointerAt(1)); }},
};

// Effects at the edges of their parameters, and song flow that loops: jumps back, breaks past
// the last row, a pattern loop that never ends, pattern delays, speed and tempo at their limits.
S3mBuildResult BuildEdgeSong() {
  S3mWriter writer;
  writer.SetSongName("edges");
  writer.EnableChannels(4);
  const int wave = writer.AddInstrument(Wave(false, true, 64));
  const int first = writer.AddPattern();
  const int second = writer.AddPattern();
  const std::pair<char, std::uint8_t> edges[] = {
      {'A', 0},    {'A', 255},  {'T', 0},    {'T', 32},   {'T', 255},  {'D', 0xF0}, {'D', 0x0F},
      {'E', 0xFF}, {'F', 0xFF}, {'E', 0xE1}, {'F', 0xF1}, {'G', 0xFF}, {'H', 0xFF}, {'I', 0x00},
      {'J', 0xFF}, {'K', 0xFF}, {'L', 0xFF}, {'O', 0xFF}, {'Q', 0xFF}, {'R', 0xFF}, {'S', 0xE9},
      {'S', 0xC0}, {'S', 0xD9}, {'S', 0x3F}, {'S', 0x8F}, {'V', 0xFF}, {'X', 0xA4}, {'U', 0xFF},
  };
  // The 28 edge effects take the even rows 0 to 54, so `row % 4` puts them on channels 0 and 2
  // only. A pattern has 64 rows, which leaves room for 32 entries at most.
  int row = 0;
  for (const auto& [letter, parameter] : edges) {
    writer.SetEvent(
        first, row, row % 4,
        Event(S3mNote(row % 8, row % 12), static_cast<std::uint8_t>(wave), 64, letter, parameter));
    row += 2;
  }
  // 'S' 0xB0 marks row 60 as the loop's start and 0xBF at row 62 sends play back there 15 times.
  // The break on row 63 then asks for row 99, as the parameter is read as two decimal digits.
  writer.SetEvent(first, 60, 1, Event(kEmptyNote, 0, kEmptyVolume, 'S', 0xB0));
  writer.SetEvent(first, 62, 1, Event(kEmptyNote, 0, kEmptyVolume, 'S', 0xBF));
  writer.SetEvent(first, 63, 2, Event(kEmptyNote, 0, kEmptyVolume, 'C', 0x99));
  // The highest note asked for, at volume 0, with a pattern delay of 15 rows; the next row jumps
  // back to order 0.
  writer.SetEvent(second, 0, 0,
                  Event(S3mNote(9, 11), static_cast<std::uint8_t>(wave), 0, 'S', 0xEF));
  writer.SetEvent(second, 1, 0, Event(kEmptyNote, 0, kEmptyVolume, 'B', 0));
  // The marker and the last entry stand behind that jump, and the list is handed over without a
  // closing 255.
  writer.SetOrders({static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second), 254,
                    static_cast<std::uint8_t>(first)});
  return writer.Build();
}

bool WriteDamagedModules(const fs::path& dir) {
  const S3mBuildResult edges = BuildEdgeSong();
  // The base needs two instruments and two patterns, because the damages reach for index 1 of each
  // without checking the counts.
  const S3mBuildResult base = BuildSeedSong({"damaged", 4, 125, false, true, false});
  if (!edges.Ok() || !base.Ok()) {
    std::fprintf(stderr, "orvesta-fuzz-seeds: %s\n", (edges.error + base.error).c_str());
    return false;
  }
  if (!WriteBytes(dir / "edges.s3m", edges.bytes)) return false;
  for (const auto& [name, damage] : kDamages) {
    // Each damage edits its bytes in place, so it gets a fresh copy; otherwise the faults would
    // pile up from file to file.
    std::vector<std::uint8_t> bytes = base.bytes;
    damage(bytes);
    if (!WriteBytes(dir / (std::string("damaged-") + name + ".s3m"), bytes)) return false;
  }
  return true;
}

bool WriteScreens(const fs::path& dir) {
  return WriteBytes(dir / "menu", orvesta::screen::MenuScreen.bytes) &&
         WriteBytes(dir / "player", orvesta::screen::PlayerScreen.bytes);
}

// In the chunk form the terminal target reads: a header byte (bits 0-3 the chunk's length,
// bits 4-7 the time since the previous read in 5 ms steps) before each chunk.
std::vector<std::uint8_t> Chunks(std::initializer_list<std::pair<int, std::string_view>> reads) {
  std::vector<std::uint8_t> bytes;
  for (const auto& [delaySteps, text] : reads) {
    bytes.push_back(static_cast<std::uint8_t>(delaySteps << 4 | static_cast<int>(text.size())));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  return bytes;
}

bool WriteTerminalInputs(const fs::path& dir) {
  // The delays fall on both sides of a pause: the lone Esc is followed by "x" after 40 ms, while
  // the split sequence continues after 10 and 15 ms. The UTF-8 input cuts a three-byte and a
  // four-byte character between reads, the second with 45 ms in the gap.
  const std::pair<const char*, std::vector<std::uint8_t>> inputs[] = {
      {"arrows", Chunks({{0, "\x1b[A\x1b[B"}, {1, "\x1bOC\x1b[1;5D"}})},
      {"function-keys", Chunks({{0, "\x1bOP\x1b[15~"}, {2, "\x1b[[A\x1b[21~"}})},
      {"lone-esc", Chunks({{0, "\x1b"}, {8, "x"}, {0, "\x1b\x1b"}, {15, "\r"}})},
      {"split-sequence", Chunks({{0, "\x1b["}, {2, "5"}, {3, "~"}, {0, "+-\x03"}})},
      {"utf8", Chunks({{0, "\xc3\xa9\xe2\x96"}, {1, "\x88\xf0\x9f"}, {9, "\x98\x80"}})},
  };
  for (const auto& [name, bytes] : inputs) {
    if (!WriteBytes(dir / name, bytes)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvesta-fuzz-seeds DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  std::error_code error;
  for (const char* target : {"module", "crunched_screen", "terminal_input"}) {
    // The error is not looked at here: a folder that could not be made shows up as a failed write
    // below.
    fs::create_directories(dir / target, error);
  }
  // Stops at the first group that fails; files already written stay in place.
  const bool written = WriteModules(dir / "module") && WriteDamagedModules(dir / "module") &&
                       WriteScreens(dir / "crunched_screen") &&
                       WriteTerminalInputs(dir / "terminal_input");
  if (!written) {
    std::fprintf(stderr, "orvesta-fuzz-seeds: cannot write the seeds into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
