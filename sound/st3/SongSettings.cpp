#include "sound/st3/SongSettings.h"

#include <algorithm>
#include <utility>

#include "sound/TickStatus.h"

namespace orvesta::sound::st3 {
namespace {

// Scream Tracker 3 leaves the sample's place in a GUS's memory in each instrument header when
// it saves with that card; zero (or one) everywhere means a Sound Blaster, or another tracker.
bool SavedWithGus(const s3m::Module& module) {
  if ((module.trackerVersion & 0xF000) != 0x1000) return false;
  std::uint16_t addresses = 0;
  for (const s3m::InstrumentInfo& instrument : module.instruments) {
    if (instrument.type == 1) addresses |= instrument.gusAddress;
  }
  return addresses > 1;
}

// The Sound Blaster mixes at the header's volume, though never below 16, and a mono song 8/11
// as loud; a header that never set its master volume byte plays as the tracker's default, 48.
// The GUS plays every song at 48, mono no quieter (its voices are only all in the middle).
int MixingVolume(const s3m::Module& module, Card card, bool stereo) {
  if (card == Card::kGravisUltrasound) return 48;
  const int header = module.masterVolumeByte & 0x7F;
  const int played = header == 0 ? 48 : std::max(header, 16);
  return stereo ? played : (played * 8 * 2 + 11) / (11 * 2);
}

bool DefaultPanningOf(const s3m::Module& module, int channel, int& nibble) {
  const std::uint8_t entry = module.defaultPanning[static_cast<std::size_t>(channel)];
  if (!module.hasDefaultPanning || (entry & s3m::kDefaultPanningValid) == 0) return false;
  nibble = entry & 0x0F;
  return true;
}

// Scream Tracker 3 writes a panning for its AdLib channels too, but its card plays them in the
// middle: only the later trackers' files place them.
bool PannedByTheHeader(const s3m::Module& module, int channel, const Writer& writer, int& nibble) {
  const std::uint8_t setting = module.channelSettings[static_cast<std::size_t>(channel)] & 0x7F;
  if (setting >= 16 && writer.tracker == Tracker::kScreamTracker) return false;
  return DefaultPanningOf(module, channel, nibble);
}

std::int16_t ShownPanning(const s3m::Module& module, int channel, const Writer& writer) {
  const std::uint8_t setting = module.channelSettings[static_cast<std::size_t>(channel)];
  if (setting == s3m::kChannelUnused || (setting & s3m::kChannelDisabled) != 0) return 0;
  if (int nibble = 0; PannedByTheHeader(module, channel, writer, nibble)) {
    return PanningOfNibble(nibble);
  }
  if (setting < 8) return -64;
  return setting < 16 ? 64 : 0;  // the AdLib channels sit in the middle
}

int SoundPanning(const s3m::Module& module, int channel, const Writer& writer) {
  const std::uint8_t setting = module.channelSettings[static_cast<std::size_t>(channel)];
  if (int nibble = 0; PannedByTheHeader(module, channel, writer, nibble)) {
    return PanningOfNibble(nibble);
  }
  if (setting >= 16) return 0;
  return PanningOfNibble(setting < 8 ? 3 : 12);
}

// OpenMPT writes its own version as 1.xy in the low three nibbles; before 1.20 it kept a
// memory for each command in S3M files as well.
constexpr std::uint16_t kOpenMptSharedMemory = 0x5120;
// ... before 1.27 slid the note's pitch after an arpeggio, and before 1.28 started a note
// without an instrument from its sample's beginning.
constexpr std::uint16_t kOpenMptSlidesAfterArpeggio = 0x5127;
constexpr std::uint16_t kOpenMptOffsetWithoutInstrument = 0x5128;
// Schism Tracker builds from 2021-05-02 on keep the pitch in Hz.
constexpr int kSchismHertzDays = 4201;
// ... and from 2016-05-13 on leave a sample that ran out before its retrigger silent.
constexpr int kSchismShortSampleDays = 2386;

// Where the later trackers part from Scream Tracker 3.
void DecideWriterBehaviours(const Writer& writer, Behaviours& behaviours) {
  if (writer.tracker == Tracker::kScreamTracker) return;
  behaviours.stereoSamples = true;
  behaviours.volumeColumnPanning = true;
  behaviours.globalVolumeSlide = true;
  behaviours.combinedSlidesOnFirstTick = true;
  behaviours.tickDelays = true;
  // The trackers that keep no Scream Tracker 3 quirks at all.
  const bool own = writer.tracker == Tracker::kImpulseTracker ||
                   writer.tracker == Tracker::kSchismTracker ||
                   writer.tracker == Tracker::kImagoOrpheus;
  const bool openMpt = writer.tracker == Tracker::kOpenMpt;
  behaviours.offsetOnlyOnItsRow =
      own || (openMpt && writer.version < kOpenMptOffsetWithoutInstrument);
  behaviours.pitchSlidesFromTheNote =
      own || (openMpt && writer.version < kOpenMptSlidesAfterArpeggio);
  switch (writer.tracker) {
    case Tracker::kImpulseTracker:
      behaviours.separateMemories = true;
      behaviours.pitchInHertz = true;
      behaviours.itRetrigger = true;
      behaviours.shortSampleNoRetrigger = true;
      break;
    case Tracker::kImagoOrpheus:
      behaviours.separateMemories = true;
      break;
    case Tracker::kSchismTracker:
      behaviours.separateMemories = true;
      behaviours.pitchInHertz = writer.schismDays >= kSchismHertzDays;
      behaviours.shortSampleNoRetrigger = writer.schismDays >= kSchismShortSampleDays;
      break;
    case Tracker::kOpenMpt:
      behaviours.separateMemories = writer.version < kOpenMptSharedMemory;
      behaviours.alwaysStereo = true;
      break;
    default:
      break;
  }
}

Behaviours DecideBehaviours(const s3m::Module& module) {
  Behaviours behaviours;
  behaviours.fastVolumeSlides = module.trackerVersion == s3m::kVersionSt300 ||
                                (module.flags & s3m::kFlagFastVolumeSlides) != 0;
  behaviours.amigaLimits = (module.flags & s3m::kFlagAmigaLimits) != 0;
  behaviours.oldVibrato = (module.flags & s3m::kFlagVibratoOld) != 0;
  behaviours.loopStartMovesOnAtEnd =
      module.trackerVersion != s3m::kVersionSt300 && module.trackerVersion != s3m::kVersionSt301;
  return behaviours;
}

}  // namespace

SongSettings DecideSongSettings(const s3m::Module& module, RuleChoice rules) {
  SongSettings settings;
  settings.writer = WriterOf(module);
  settings.behaviours = DecideBehaviours(module);
  if (rules == RuleChoice::kAsWritten) DecideWriterBehaviours(settings.writer, settings.behaviours);
  // A speed of 0 would never move on; the tracker starts such a song at its default.
  settings.speed = module.initialSpeed == 0 || module.initialSpeed == 255 ? 6 : module.initialSpeed;
  // Tempos of 32 and below are no tempo the tracker plays.
  settings.tempo = module.initialTempo > 32 ? module.initialTempo : 125;
  settings.globalVolume = std::min<int>(module.globalVolume, 64);
  settings.card = SavedWithGus(module) ? Card::kGravisUltrasound : Card::kSoundBlaster;
  settings.stereo =
      (module.masterVolumeByte & s3m::kMasterStereo) != 0 || settings.behaviours.alwaysStereo;
  settings.mixingVolume = MixingVolume(module, settings.card, settings.stereo);
  for (int c = 0; c < s3m::kS3mChannels; ++c) {
    settings.shownPanning[static_cast<std::size_t>(c)] = ShownPanning(module, c, settings.writer);
    settings.soundPanning[static_cast<std::size_t>(c)] = SoundPanning(module, c, settings.writer);
  }
  return settings;
}

std::vector<std::string> BehaviourNames(const Behaviours& behaviours) {
  const std::pair<bool, const char*> named[] = {
      {behaviours.fastVolumeSlides, "fastVolumeSlides"},
      {behaviours.amigaLimits, "amigaLimits"},
      {behaviours.oldVibrato, "oldVibrato"},
      {behaviours.loopStartMovesOnAtEnd, "loopStartMovesOnAtEnd"},
      {behaviours.separateMemories, "separateMemories"},
      {behaviours.pitchInHertz, "pitchInHertz"},
      {behaviours.offsetOnlyOnItsRow, "offsetOnlyOnItsRow"},
      {behaviours.pitchSlidesFromTheNote, "pitchSlidesFromTheNote"},
      {behaviours.combinedSlidesOnFirstTick, "combinedSlidesOnFirstTick"},
      {behaviours.itRetrigger, "itRetrigger"},
      {behaviours.shortSampleNoRetrigger, "shortSampleNoRetrigger"},
      {behaviours.stereoSamples, "stereoSamples"},
      {behaviours.volumeColumnPanning, "volumeColumnPanning"},
      {behaviours.globalVolumeSlide, "globalVolumeSlide"},
      {behaviours.alwaysStereo, "alwaysStereo"},
      {behaviours.tickDelays, "tickDelays"},
  };
  std::vector<std::string> names;
  for (const auto& [on, name] : named) {
    if (on) names.emplace_back(name);
  }
  return names;
}

}  // namespace orvesta::sound::st3
