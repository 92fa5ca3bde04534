/*
 * Measures the gain of two players by building a small module for each Setting, rendering it with
 * libopenmpt and with our player, and comparing the results. PrintReferenceLevels lists the
 * settings, RenderBoth takes each one through BuildModule and both renders, and SideLevel reduces
 * each side to one figure. PrintTickLengths then reuses the same path, but reads the length of the
 * renders instead of their level. The first module that fails to build, load or render ends the
 * run with exit status 1.
 */
#include "tools/refcheck/Level.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sound/s3m/S3mReader.h"
#include "sound/s3m/S3mWriter.h"
#include "testsupport/OurRender.h"
#include "testsupport/ReferenceRender.h"

namespace orvesta::refcheck {
namespace {

// The defaults are the baseline, and a table entry names just the fields it changes. Designated
// initializers must follow declaration order, so moving a field here can break the entries below.
struct Setting {
  int globalVolume = 64;
  int mixingVolume = 48;
  bool stereo = true;
  int channels = 1;  // enabled
  int playing = 1;   // of those, the first this many play the note
  int sampleVolume = 64;
  int pan = -1;  // default panning nibble of the playing channel, -1 for none
  bool sixteenBit = false;
  int speed = 6;
  int tempo = 125;
  int rows = 4;  // the song's length: a break after that many rows, or the whole pattern
};

// A constant full-scale sample looped for the whole row: the level of the output is the gain
// of the mix itself, with nothing lost to interpolation.
std::vector<std::uint8_t> BuildModule(const Setting& setting, std::string& error) {
  sound::s3m::S3mWriter writer;
  writer.SetInitialSpeed(static_cast<std::uint8_t>(setting.speed));
  writer.SetInitialTempo(static_cast<std::uint8_t>(setting.tempo));
  writer.SetGlobalVolume(static_cast<std::uint8_t>(setting.globalVolume));
  writer.SetMasterVolume(static_cast<std::uint8_t>(setting.mixingVolume), setting.stereo);
  writer.EnableChannels(setting.channels);
  // Panning is set on channel 0 alone, which is enough because the entries that set it keep the
  // default of one playing channel.
  if (setting.pan >= 0) {
    writer.SetChannel(0, {true, 0, static_cast<std::uint8_t>(setting.pan)});
  }
  sound::s3m::S3mInstrument constant;
  constant.name = "constant";
  constant.sixteenBit = setting.sixteenBit;
  // Every sample has the same peak value and the loop spans all 64 of them, so the wave never
  // drops or steps while the note sounds.
  for (int i = 0; i < 64; ++i) constant.data.push_back(setting.sixteenBit ? 32767 : 127);
  constant.loop = true;
  constant.loopEnd = 64;
  constant.volume = static_cast<std::uint8_t>(setting.sampleVolume);
  const int instrument = writer.AddInstrument(constant);
  const int pattern = writer.AddPattern();
  sound::s3m::PatternEvent note;
  note.note = sound::s3m::S3mNote(4, 0);
  note.instrument = static_cast<std::uint8_t>(instrument);
  for (int channel = 0; channel < setting.playing; ++channel) {
    writer.SetEvent(pattern, 0, channel, note);
  }
  // With 4 rows the break goes on row 3, so rows 0 to 3 play and the order list then ends at 255.
  // A full pattern of 64 rows ends by itself and needs no break.
  if (setting.rows < sound::s3m::kRowsPerPattern) {
    sound::s3m::PatternEvent stop;
    stop.command = sound::s3m::S3mCommand('C');
    writer.SetEvent(pattern, setting.rows - 1, 0, stop);
  }
  writer.SetOrders({0, 255});
  sound::s3m::S3mBuildResult built = writer.Build();
  error = built.error;
  return built.bytes;
}

// RMS level in dBFS of one side over the middle of the render, away from the ramps.
double SideLevel(const std::vector<std::int16_t>& samples, int side) {
  // Samples are interleaved, left then right, so a frame is two of them and `side` is 0 or 1.
  const std::size_t frames = samples.size() / 2;
  double power = 0;
  std::size_t count = 0;
  // Takes the middle half: of 1000 frames, 250 to 749.
  for (std::size_t f = frames / 4; f < frames * 3 / 4; ++f) {
    const double value = samples[2 * f + static_cast<std::size_t>(side)] / 32768.0;
    power += value * value;
    ++count;
  }
  // Silence and an empty render both give -200, as the logarithm of zero is not finite. A constant
  // half-scale signal has power 0.25 and gives about -6.02.
  return count == 0 || power == 0 ? -200.0 : 10.0 * std::log10(power / static_cast<double>(count));
}

}  // namespace

bool RenderBoth(const Setting& setting, testsupport::RenderedSong& theirs,
                testsupport::RenderedSong& ours) {
  std::string error;
  const std::vector<std::uint8_t> bytes = BuildModule(setting, error);
  sound::s3m::Module module;
  // The empty check comes first, so a failed build skips the render and prints the writer's own
  // error.
  if (bytes.empty() || !testsupport::RenderWithLibopenmpt(bytes, theirs, error)) {
    std::fprintf(stderr, "orvesta-refcheck: %s\n", error.c_str());
    return false;
  }
  if (sound::s3m::ReadS3m(bytes, module) != sound::SoundError::kOk ||
      !testsupport::RenderWithOurPlayer(module, ours, error)) {
    std::fprintf(stderr, "orvesta-refcheck: our player: %s\n", error.c_str());
    return false;
  }
  return true;
}

// The length of a tick at each tempo: a whole pattern at speed 1 is 64 ticks.
bool PrintTickLengths() {
  std::printf("\n%-6s %10s %14s %14s\n", "tempo", "2.5*44100/T", "ref frames/64", "ours frames/64");
  for (int tempo : {32, 33, 64, 100, 125, 130, 150, 177, 200, 255}) {
    testsupport::RenderedSong theirs;
    testsupport::RenderedSong ours;
    // At speed 1 a row is one tick, and 64 rows need no break, so frames divided by 64 is the mean
    // tick length. At 44100 Hz tempo 125 gives exactly 882, while 130 gives 848.077; a player that
    // drops the fraction on each tick would show 848.000.
    if (!RenderBoth({.speed = 1, .tempo = tempo, .rows = sound::s3m::kRowsPerPattern}, theirs,
                    ours)) {
      return false;
    }
    std::printf("%-6d %10.3f %14.3f %14.3f\n", tempo, 2.5 * sound::kSampleRate / tempo,
                static_cast<double>(theirs.Frames()) / sound::s3m::kRowsPerPattern,
                static_cast<double>(ours.Frames()) / sound::s3m::kRowsPerPattern);
  }
  return true;
}

int PrintReferenceLevels() {
  std::vector<Setting> settings;
  // 64 repeats the default and so prints the baseline row; 65 and 127 go above it.
  for (int g : {64, 48, 32, 16, 8, 0, 65, 127}) settings.push_back({.globalVolume = g});
  for (int m : {0, 8, 16, 24, 32, 64, 96, 127}) settings.push_back({.mixingVolume = m});
  for (int m : {8, 16, 24, 48, 64, 127}) settings.push_back({.mixingVolume = m, .stereo = false});
  // More channels are enabled but one still plays, which shows whether the enabled count alone
  // changes the level.
  for (int c : {2, 4, 8, 16, 32}) settings.push_back({.channels = c});
  for (int c : {2, 4, 8, 16, 32}) {
    // The volumes always add up to 64: 2 channels at 32, or 32 channels at 2. A mix that simply
    // sums its channels should therefore keep one level down these rows.
    settings.push_back({.channels = c, .playing = c, .sampleVolume = 64 / c});
  }
  for (int v : {32, 16}) settings.push_back({.sampleVolume = v});
  for (int p : {0, 3, 7, 8, 12, 15}) settings.push_back({.pan = p});
  settings.push_back({.pan = 0, .sixteenBit = true});
  std::printf("%-6s %-6s %-6s %-9s %-6s %-4s %-4s  %8s %8s  %8s %8s\n", "global", "mixing",
              "stereo", "chan/play", "volume", "pan", "bits", "ref L", "ref R", "ours L", "ours R");
  for (const Setting& setting : settings) {
    testsupport::RenderedSong theirs;
    testsupport::RenderedSong ours;
    if (!RenderBoth(setting, theirs, ours)) return 1;
    const std::string channels =
        std::to_string(setting.channels) + "/" + std::to_string(setting.playing);
    std::printf("%-6d %-6d %-6s %-9s %-6d %-4d %-4d  %8.2f %8.2f  %8.2f %8.2f\n",
                setting.globalVolume, setting.mixingVolume, setting.stereo ? "yes" : "no",
                channels.c_str(), setting.sampleVolume, setting.pan, setting.sixteenBit ? 16 : 8,
                SideLevel(theirs.samples, 0), SideLevel(theirs.samples, 1),
                SideLevel(ours.samples, 0), SideLevel(ours.samples, 1));
  }
  return PrintTickLengths() ? 0 : 1;
}

}  // namespace orvesta::refcheck
