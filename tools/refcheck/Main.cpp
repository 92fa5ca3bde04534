// orvesta-refcheck [--flow] PATH...: each module (a file, or every .s3m of a folder) played by
// our player and by libopenmpt, one line per module: both lengths, the share of 5 ms windows
// whose levels agree within 3 dB, the windows silent in one and loud in the other, the level
// offset (ours minus the reference, median over the windows both play), the time shift that
// lines the two up best, the row flow (equal, or where it first differs), and the verdict.
// --flow prints both row flows side by side up to the first difference (and, where the
// reference ended first, its flow as it plays on).
// --worst N lists the N seconds with the most windows that disagree.
// --solo also checks each enabled channel on its own (the others disabled in the header), to
// find the channels where the two players part.
// --demo also checks the six demo songs, composed in memory.
// --rules=st3 plays every module by Scream Tracker 3's rules on our side, whoever saved it
// (the reference plays it as written): how far the writer's own rules bring the two together.
// Each line ends with the tracker that saved the module.
// --level prints the reference's level on generated modules that differ in one header field.
// --emulator nuked|dosbox|mame plays AdLib instruments on that FM emulator (nuked, the
// player's, unless told), for the comparison the player's choice rests on.
// Where Debian's libopenmpt is known to play a module wrong and a newer one's loudness is kept
// as test data, the loudness is held to that instead (and the line says so).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/demo_songs/SongFile.h"
#include "driver/demo_songs/Songs.h"
#include "testsupport/ReferenceCheck.h"
#include "testsupport/ReferenceRender.h"
#include "tools/refcheck/Level.h"

namespace {

namespace fs = std::filesystem;
using orvesta::testsupport::ReferenceCheck;

struct Input {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

int Usage() {
  std::fprintf(stderr,
               "usage: orvesta-refcheck [--flow] [--worst N] [--solo] [--demo] [--rules=st3]\n"
               "                        [--emulator E] [PATH...]\n"
               "       orvesta-refcheck --level\n"
               "Renders each module (a file, or every .s3m of a folder) with our player and with\n"
               "libopenmpt and compares their row flows and 5 ms loudness envelopes.\n"
               "  --worst N  list the N seconds with the most windows that disagree\n"
               "  --flow     print both row flows side by side up to the first difference\n"
               "  --solo     also check each enabled channel of each module on its own\n"
               "  --demo     also check the six demo songs, composed in memory\n"
               "  --rules=st3  play by Scream Tracker 3's rules on our side, whoever saved it\n"
               "  --level    print the reference's level on generated modules\n"
               "  --emulator nuked|dosbox|mame  the FM emulator for AdLib instruments\n");
  return 2;
}

bool ReadFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

void AddPath(const fs::path& path, std::vector<fs::path>& files) {
  if (!fs::is_directory(path)) {
    files.push_back(path);
    return;
  }
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
    if (entry.is_regular_file() && orvesta::testsupport::IsS3m(entry.path()))
      found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  files.insert(files.end(), found.begin(), found.end());
}

bool AddDemoSongs(std::vector<Input>& inputs) {
  for (const auto& song : orvesta::driver::demo_songs::ComposeAllSongs()) {
    auto file = orvesta::driver::demo_songs::BuildSongFile(song);
    if (!file.Ok()) {
      std::fprintf(stderr, "orvesta-refcheck: %s: %s\n", song.fileName.c_str(), file.error.c_str());
      return false;
    }
    inputs.push_back({song.fileName, std::move(file.bytes)});
  }
  return true;
}

// Where the reference ends the song before ours, its flow as it plays on shows whether ours
// went where the song goes (an endless loop, which the reference ends at its first repeat)
// or elsewhere.
void PrintFlows(const Input& input, const ReferenceCheck& check) {
  std::printf("%s\n", orvesta::testsupport::FlowsSideBySide(check).c_str());
  if (check.flowDifference < 0 || check.theirs.Frames() >= check.ours.Frames()) return;
  constexpr std::int64_t kLongestLook = 60 * orvesta::testsupport::kRenderRate;
  orvesta::testsupport::RenderedSong playedOn;
  std::string error;
  if (!orvesta::testsupport::RenderWithLibopenmpt(input.bytes, playedOn, error,
                                                  std::min(check.ours.Frames(), kLongestLook))) {
    return;
  }
  std::printf("the reference playing on past its end:\n%s\n",
              orvesta::testsupport::FlowsSideBySide(check.ours.flow, playedOn.flow).c_str());
}

// Byte 0x40 of the header starts the 32 channel settings; bit 7 disables a channel, 255 is
// a channel never set up.
constexpr std::size_t kChannelSettings = 0x40;
constexpr std::uint8_t kChannelDisabled = 0x80;
constexpr std::uint8_t kChannelUnused = 255;

// The module once for each enabled channel, with every other channel disabled.
std::vector<Input> SoloChannels(const Input& input) {
  std::vector<Input> solos;
  if (input.bytes.size() < kChannelSettings + orvesta::sound::s3m::kS3mChannels) return solos;
  for (int channel = 0; channel < orvesta::sound::s3m::kS3mChannels; ++channel) {
    const std::uint8_t setting = input.bytes[kChannelSettings + static_cast<std::size_t>(channel)];
    if (setting == kChannelUnused || (setting & kChannelDisabled) != 0) continue;
    Input solo{input.name + " channel " + std::to_string(channel + 1), input.bytes};
    for (int other = 0; other < orvesta::sound::s3m::kS3mChannels; ++other) {
      if (other != channel) {
        solo.bytes[kChannelSettings + static_cast<std::size_t>(other)] |= kChannelDisabled;
      }
    }
    solos.push_back(std::move(solo));
  }
  return solos;
}

}  // namespace

int main(int argc, char** argv) {
  bool flow = false;
  bool demo = false;
  bool solo = false;
  auto rules = orvesta::sound::st3::RuleChoice::kAsWritten;
  int worst = 0;
  auto emulator = orvesta::sound::opl::kDefaultEmulator;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--flow") {
      flow = true;
    } else if (argument == "--worst" && i + 1 < argc) {
      worst = std::atoi(argv[++i]);
    } else if (argument == "--emulator" && i + 1 < argc) {
      const std::string name = argv[++i];
      if (name == "nuked") {
        emulator = orvesta::sound::opl::Emulator::kNuked;
      } else if (name == "dosbox") {
        emulator = orvesta::sound::opl::Emulator::kDosBox;
      } else if (name == "mame") {
        emulator = orvesta::sound::opl::Emulator::kMame;
      } else {
        return Usage();
      }
    } else if (argument == "--solo") {
      solo = true;
    } else if (argument == "--rules=st3") {
      rules = orvesta::sound::st3::RuleChoice::kScreamTracker3;
    } else if (argument == "--demo") {
      demo = true;
    } else if (argument == "--level") {
      return argc == 2 ? orvesta::refcheck::PrintReferenceLevels() : Usage();
    } else if (argument.starts_with("--")) {
      return Usage();
    } else {
      AddPath(argument, files);
    }
  }
  if (files.empty() && !demo) return Usage();

  std::vector<Input> inputs;
  for (const fs::path& file : files) {
    Input input{file.filename().string(), {}};
    if (!ReadFile(file, input.bytes)) {
      std::fprintf(stderr, "orvesta-refcheck: cannot read %s\n", file.c_str());
      return 1;
    }
    inputs.push_back(std::move(input));
  }
  if (demo && !AddDemoSongs(inputs)) return 1;
  if (solo) {
    std::vector<Input> withSolos;
    for (Input& input : inputs) {
      std::vector<Input> solos = SoloChannels(input);
      withSolos.push_back(std::move(input));
      for (Input& one : solos) withSolos.push_back(std::move(one));
    }
    inputs = std::move(withSolos);
  }

  int passed = 0;
  int failed = 0;
  for (const Input& input : inputs) {
    ReferenceCheck check;
    std::string error;
    if (!orvesta::testsupport::CheckAgainstReference(input.bytes, check, error, rules, emulator)) {
      std::printf("%-40s %s\n", input.name.c_str(), error.c_str());
      ++failed;
      continue;
    }
    const std::string kept = orvesta::testsupport::HoldToKeptReference(input.name, check);
    if (!kept.empty())
      std::printf("loudness held to the newer libopenmpt's, kept in %s\n", kept.c_str());
    std::printf(
        "%s  %s\n", orvesta::testsupport::SummaryLine(input.name, check).c_str(),
        orvesta::sound::st3::WriterName(orvesta::sound::st3::WriterOf(check.module)).c_str());
    if (worst > 0) std::printf("%s", orvesta::testsupport::WorstSeconds(check, worst).c_str());
    if (flow) PrintFlows(input, check);
    std::fflush(stdout);
    ++(check.Passes() ? passed : failed);
  }
  std::printf("overall: %d of %d modules agree with the reference\n", passed, passed + failed);
  return failed == 0 ? 0 : 1;
}
