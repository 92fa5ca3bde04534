/*
 * Checks a composed song, converts its parts into writer calls and returns the finished bytes or
 * an error. A song with a filler is built twice: first with the filler emptied, to measure the
 * rest, then with a filler rendered for the measured room. Both builds go through one routine, so
 * their sizes can be compared. Padding happens in the second build alone, since a padded probe
 * would hide the spare room.
 */
#include "driver/demo_songs/SongFile.h"

#include <algorithm>
#include <cmath>

#include "sound/s3m/S3mWriter.h"

namespace orvesta::driver::demo_songs {

namespace {

constexpr std::uint32_t kHighestC2spd = 65535;  // the tracker keeps C2spd in 16 bits

sound::s3m::S3mInstrument ToInstrument(const SynthSample& sample) {
  sound::s3m::S3mInstrument instrument;
  instrument.name = sample.name;
  instrument.volume = sample.volume;
  instrument.c2spd = sample.c2spd;
  instrument.data.reserve(sample.data.size());
  for (float value : sample.data) {
    // Float levels become 8-bit steps: 1.0 gives 127, -1.0 gives -127, and anything beyond is
    // clipped first.
    const long level = std::lround(std::clamp(value, -1.0f, 1.0f) * 127.0f);
    instrument.data.push_back(static_cast<std::int16_t>(std::clamp(level, -128L, 127L)));
  }
  // A loop with no length is dropped, and the end is held to the data size because the filler may
  // have been cut after its loop points were set.
  if (sample.looped && sample.loopEnd > sample.loopStart) {
    instrument.loop = true;
    instrument.loopBegin = sample.loopStart;
    instrument.loopEnd =
        std::min<std::uint32_t>(sample.loopEnd, static_cast<std::uint32_t>(sample.data.size()));
  }
  return instrument;
}

std::string CheckSong(const Song& song) {
  if (song.channels.empty() || song.channels.size() > 16) return "channel count out of range";
  for (const SynthSample& sample : song.instruments) {
    if (sample.c2spd == 0 || sample.c2spd > kHighestC2spd) {
      return "instrument " + sample.name + " has C2spd " + std::to_string(sample.c2spd);
    }
  }
  for (std::uint8_t order : song.orders) {
    // Values from kSkipOrder upward are markers, not pattern numbers, so they pass unchecked.
    if (order < kSkipOrder && order >= song.patterns.size()) return "order names no pattern";
  }
  return {};
}

// Sides L, R, R, L get PCM channels 0, 8, 9, 1; a ninth channel on one side wraps to that side's
// first.
void SetChannels(sound::s3m::S3mWriter& writer, const Song& song) {
  int left = 0, right = 0;
  for (std::size_t i = 0; i < song.channels.size(); ++i) {
    const ChannelLayout& layout = song.channels[i];
    sound::s3m::S3mChannel setting;
    setting.enabled = true;
    // Eight PCM channels a side: each channel gets the next free one of its side.
    setting.pcmChannel = static_cast<std::uint8_t>(layout.right ? 8 + (right++ % 8) : left++ % 8);
    if (layout.panning >= 0) setting.defaultPanning = static_cast<std::uint8_t>(layout.panning);
    writer.SetChannel(static_cast<int>(i), setting);
  }
}

void SetPatterns(sound::s3m::S3mWriter& writer, const Song& song) {
  for (const PatternGrid& grid : song.patterns) {
    const int index = writer.AddPattern();
    for (int row = 0; row < kRows; ++row) {
      for (std::size_t channel = 0; channel < song.channels.size(); ++channel) {
        const Cell& cell = grid.rows[row][channel];
        // Empty() ignores the parameter, so a cell holding nothing but a parameter is not written.
        if (cell.Empty()) continue;
        sound::s3m::PatternEvent event;
        event.note = cell.note;
        event.instrument = cell.instrument;
        event.volume = cell.volume;
        event.command = cell.command;
        event.parameter = cell.parameter;
        writer.SetEvent(index, row, static_cast<int>(channel), event);
      }
    }
  }
}

sound::s3m::S3mBuildResult BuildWith(const Song& song, const SynthSample* filler, bool pad) {
  sound::s3m::S3mWriter writer;
  writer.SetSongName(song.title);
  writer.SetInitialSpeed(song.speed);
  writer.SetInitialTempo(song.tempo);
  writer.SetGlobalVolume(song.globalVolume);
  // The top bit is the stereo flag and the low seven the volume: 0xB0 gives stereo and 48.
  writer.SetMasterVolume(song.masterVolume & 0x7F, (song.masterVolume & 0x80) != 0);
  writer.SetSignedSamples(false);
  SetChannels(writer, song);
  for (std::size_t i = 0; i < song.instruments.size(); ++i) {
    const bool isFiller = filler != nullptr && static_cast<int>(i) == song.fillerInstrument;
    writer.AddInstrument(ToInstrument(isFiller ? *filler : song.instruments[i]));
  }
  SetPatterns(writer, song);
  writer.SetOrders(song.orders);
  if (pad) writer.PadToSize(song.expectedSize);
  return writer.Build();
}

}  // namespace

SongFileResult BuildSongFile(const Song& song) {
  SongFileResult result;
  result.error = CheckSong(song);
  if (!result.Ok()) return result;

  const SynthSample* filler = nullptr;
  // Declared outside the block because filler points at it until the last build.
  SynthSample grown;
  if (song.fillerInstrument >= 0 && song.renderFiller) {
    // Measure the file with an empty filler, then render the filler into the room left,
    // keeping a paragraph back for the alignment the writer adds before each sample.
    SynthSample empty = song.instruments.at(static_cast<std::size_t>(song.fillerInstrument));
    empty.data.clear();
    // With no data left, the old loop points would refer to nothing.
    empty.looped = false;
    const sound::s3m::S3mBuildResult probe = BuildWith(song, &empty, false);
    if (!probe.Ok()) return {{}, probe.error};
    // This keeps the subtraction below from wrapping: the smallest spare let through, 32 bytes,
    // gives a room of 16.
    if (probe.bytes.size() + 32 > song.expectedSize) {
      return {{}, "no room for the filler: " + std::to_string(probe.bytes.size()) + " bytes"};
    }
    // Room is in bytes but is passed on as a sample count, one byte per sample. A spare of 4007
    // rounds down to 4000 and leaves 3984.
    const std::size_t room = (song.expectedSize - probe.bytes.size()) / 16 * 16 - 16;
    grown = song.renderFiller(room);
    // This can cut a long render but never stretches a short one; padding covers the difference.
    grown.data.resize(std::min(grown.data.size(), room));
    filler = &grown;
  }
  const sound::s3m::S3mBuildResult built = BuildWith(song, filler, true);
  if (!built.Ok()) return {{}, built.error};
  result.bytes = built.bytes;
  return result;
}

}  // namespace orvesta::driver::demo_songs
