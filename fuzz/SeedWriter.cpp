// orvesta-fuzz-seeds DIR: writes the starting inputs of the fuzz targets into DIR/module,
// DIR/crunched_screen and DIR/terminal_input. The modules come from our S3M writer, so they
// are laid out as the project's own songs are and reach the player quickly; the screens are
// the disk's two images; the terminal inputs are the key sequences terminals send.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "screen/CrunchedScreen.h"
#include "sound/S3mWriter.h"

namespace {

using namespace orvesta::sound;
namespace fs = std::filesystem;

bool WriteBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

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

S3mBuildResult BuildSeedSong(const Variant& variant) {
  S3mWriter writer;
  writer.SetSongName(variant.name);
  writer.SetInitialTempo(variant.tempo);
  writer.SetSignedSamples(variant.signedSamples);
  writer.EnableChannels(variant.channels);
  if (variant.defaultPanning) {
    for (int channel = 0; channel < variant.channels; ++channel) {
      writer.SetChannel(channel, {true, static_cast<std::uint8_t>(channel % 16),
                                  static_cast<std::uint8_t>(channel * 5 % 16)});
    }
  }
  const int looped = writer.AddInstrument(Wave(variant.sixteenBit, true, 64));
  const int plain = writer.AddInstrument(Wave(variant.sixteenBit, false, 40));
  const int first = writer.AddPattern();
  const int second = writer.AddPattern();
  int row = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter, row += 2) {
    const int channel = row / 2 % variant.channels;
    const std::uint8_t parameter = letter == 'T' ? 20 : letter == 'A' ? 3 : 0x21;
    writer.SetEvent(first, row, channel,
                    Event(S3mNote(4, row % 12), row % 4 ? looped : plain,
                          static_cast<std::uint8_t>(row), letter, parameter));
  }
  writer.SetEvent(first, 60, 0, Event(kNoteOff, 0, kEmptyVolume, 0, 0));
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
    fs::create_directories(dir / target, error);
  }
  const bool written = WriteModules(dir / "module") && WriteScreens(dir / "crunched_screen") &&
                       WriteTerminalInputs(dir / "terminal_input");
  if (!written) {
    std::fprintf(stderr, "orvesta-fuzz-seeds: cannot write the seeds into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
