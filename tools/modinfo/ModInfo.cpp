#include "tools/modinfo/ModInfo.h"

#include <vector>

#include "frontend/Cp437.h"
#include "frontend/Utf8.h"
#include "frontend/VisibleText.h"
#include "sound/SoundError.h"
#include "sound/SoundSystem.h"
#include "sound/st3/SongSettings.h"
#include "tools/modinfo/JsonLine.h"
#include "tools/modinfo/StatusDump.h"

namespace orvesta::tools {
namespace {

constexpr std::string_view kProgram = "orvesta-modinfo";

constexpr std::string_view kUsage =
    "Usage: orvesta-modinfo FILE...\n"
    "       orvesta-modinfo --status FILE\n"
    "       orvesta-modinfo --version\n"
    "Prints one JSON line per S3M file: songName, songLength, instrumentCount, patternCount,\n"
    "channelCount, instrumentUsed, speed, tempo, writer (the tracker that saved the file),\n"
    "behaviours (the named rules it is played by where files differ) and file.\n"
    "With --status, plays FILE and prints the player status of every tick, each channel\n"
    "with its panning, until the song first returns to its start.\n";

// Facts mode: every file is reported, a bad one on the error stream, and the status tells
// whether all of them loaded.
int PrintFacts(std::span<const std::string> files, std::ostream& out, std::ostream& err) {
  int status = 0;
  for (const std::string& file : files) {
    std::unique_ptr<sound::s3m::Module> module;
    std::string problem;
    if (LoadModuleAsTheDiskDoes(file, module, problem) != sound::SoundError::kOk) {
      err << frontend::VisibleText(problem) << '\n';
      status = 1;
      continue;
    }
    out << ModuleFactsJson(*module, file) << '\n';
  }
  return status;
}

// Lost output is a failure like a bad file: a script reading the lines must not take a
// missing answer for an empty one.
int CheckWritten(int status, std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return status;
  err << "orvesta-modinfo: the output could not be written\n";
  return 1;
}

}  // namespace

sound::SoundError LoadModuleAsTheDiskDoes(const std::filesystem::path& file,
                                          std::unique_ptr<sound::s3m::Module>& module,
                                          std::string& problem) {
  // Loading opens no device: the sound system needs none to be made.
  sound::SoundSystem loader(sound::device::AudioDeviceFactory{});
  std::string reason;
  const sound::SoundError error = loader.LoadModule(file, module, reason);
  if (error != sound::SoundError::kOk) {
    problem = std::string(kProgram) + ": " + file.string() + ": " +
              (reason.empty() ? sound::SoundErrorLine(error) : reason);
  }
  return error;
}

std::string SongNameText(const std::array<char, 28>& songName) {
  std::size_t length = songName.size();
  while (length > 0 && songName[length - 1] == 0) --length;
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const auto code = static_cast<std::uint8_t>(songName[i]);
    // Control bytes are not drawn glyphs inside a name; JSON escapes them as they are.
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else {
      frontend::AppendUtf8(text, frontend::Cp437ToUnicode(code));
    }
  }
  return text;
}

std::string ModuleFactsJson(const sound::s3m::Module& module, std::string_view file) {
  std::vector<int> used(module.instrumentUsed.begin(), module.instrumentUsed.end());
  const sound::st3::SongSettings settings = sound::st3::DecideSongSettings(module);
  return JsonLine()
      .Add("songName", SongNameText(module.songName))
      .Add("songLength", module.songLength)
      .Add("instrumentCount", module.instrumentCount)
      .Add("patternCount", module.patternCount)
      .Add("channelCount", module.channelCount)
      .Add("instrumentUsed", used)
      .Add("speed", module.initialSpeed)
      .Add("tempo", module.initialTempo)
      .Add("writer", sound::st3::WriterName(settings.writer))
      .Add("behaviours", sound::st3::BehaviourNames(settings.behaviours))
      .Add("file", file)
      .Text();
}

int RunModInfo(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << kUsage;
    return CheckWritten(0, out, err);
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    out << kProgram << " " << ORVESTA_VERSION << '\n';
    return CheckWritten(0, out, err);
  }
  // Further modes (a tick-by-tick status run, for one) are chosen here by their first
  // argument; plain file names mean the facts.
  if (arguments.size() == 2 && arguments[0] == "--status") {
    return CheckWritten(DumpStatus(arguments[1], out, err), out, err);
  }
  if (arguments.empty() || arguments[0].starts_with("--")) {
    // The mistake in one line and where to read more, as the disk's own program answers one.
    if (arguments.empty()) {
      err << kProgram << ": give the module files to read\n";
    } else {
      err << kProgram << ": unknown argument '" << frontend::VisibleText(arguments[0]) << "'\n";
    }
    err << "Try '" << kProgram << " --help' for more information.\n";
    return 2;
  }
  return CheckWritten(PrintFacts(arguments, out, err), out, err);
}

}  // namespace orvesta::tools
