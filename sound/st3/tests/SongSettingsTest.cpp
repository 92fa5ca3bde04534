#include <gtest/gtest.h>

#include <cstdint>

#include "sound/s3m/Module.h"
#include "sound/st3/SongSettings.h"

namespace orvesta::sound::st3 {
namespace {

// A module as a Scream Tracker 3.20 file reads with its header defaults: speed 6, tempo 125,
// stereo at mixing volume 48, one sampled instrument.
s3m::Module Header() {
  s3m::Module module;
  module.trackerVersion = s3m::kVersionSt320;
  module.masterVolumeByte = s3m::kMasterStereo | 48;
  module.instruments.resize(1);
  module.instruments[0].type = 1;
  return module;
}

TEST(SongSettings, StartingSpeedAndTempoPlayWhatTheTrackerPlays) {
  const struct {
    int speed;
    int tempo;
    int playedSpeed;
    int playedTempo;
  } cases[] = {
      {6, 125, 6, 125}, {1, 255, 1, 255}, {254, 33, 254, 33},
      {0, 32, 6, 125},  {255, 0, 6, 125}, {31, 100, 31, 100},
  };
  for (const auto& c : cases) {
    s3m::Module module = Header();
    module.initialSpeed = static_cast<std::uint8_t>(c.speed);
    module.initialTempo = static_cast<std::uint8_t>(c.tempo);
    const SongSettings settings = DecideSongSettings(module);
    EXPECT_EQ(settings.speed, c.playedSpeed) << "speed " << c.speed;
    EXPECT_EQ(settings.tempo, c.playedTempo) << "tempo " << c.tempo;
  }
}

// The Sound Blaster plays the header's mixing volume, never below 16, 0 as the default 48 and
// mono 8/11 as loud; a song saved with a GUS (an instrument holds an address in its memory)
// plays at 48, mono or not.
TEST(SongSettings, MixingVolumeFollowsTheHeaderAndTheCard) {
  const struct {
    const char* name;
    std::uint8_t masterVolumeByte;
    std::uint16_t gusAddress;
    Card card;
    bool stereo;
    int mixingVolume;
  } cases[] = {
      {"stereo 48", 0x80 | 48, 0, Card::kSoundBlaster, true, 48},
      {"stereo 127", 0x80 | 127, 0, Card::kSoundBlaster, true, 127},
      {"below 16 plays as 16", 0x80 | 8, 0, Card::kSoundBlaster, true, 16},
      {"0 plays as 48", 0x80, 0, Card::kSoundBlaster, true, 48},
      {"mono 8/11 as loud", 48, 0, Card::kSoundBlaster, false, 35},
      {"a byte never set: 48, mono", 0, 0, Card::kSoundBlaster, false, 35},
      {"GUS stereo", 0x80 | 24, 0x37, Card::kGravisUltrasound, true, 48},
      {"GUS mono no quieter", 24, 0x37, Card::kGravisUltrasound, false, 48},
      {"address 1 is no GUS's", 0x80 | 24, 1, Card::kSoundBlaster, true, 24},
  };
  for (const auto& c : cases) {
    s3m::Module module = Header();
    module.masterVolumeByte = c.masterVolumeByte;
    module.instruments[0].gusAddress = c.gusAddress;
    const SongSettings settings = DecideSongSettings(module);
    EXPECT_EQ(settings.card, c.card) << c.name;
    EXPECT_EQ(settings.stereo, c.stereo) << c.name;
    EXPECT_EQ(settings.mixingVolume, c.mixingVolume) << c.name;
  }
  s3m::Module otherTracker = Header();
  otherTracker.trackerVersion = 0x2013;
  otherTracker.instruments[0].gusAddress = 0x37;
  EXPECT_EQ(DecideSongSettings(otherTracker).card, Card::kSoundBlaster)
      << "only Scream Tracker 3 leaves GUS addresses behind";
}

TEST(SongSettings, BehavioursFollowTheVersionAndTheFlags) {
  const struct {
    const char* name;
    std::uint16_t version;
    std::uint16_t flags;
    bool fastVolumeSlides;
    bool amigaLimits;
    bool oldVibrato;
    bool loopStartMovesOnAtEnd;
  } cases[] = {
      {"3.20, no flags", s3m::kVersionSt320, 0, false, false, false, true},
      {"3.00 always slides fast", s3m::kVersionSt300, 0, true, false, false, false},
      {"3.01", s3m::kVersionSt301, 0, false, false, false, false},
      {"fast-slides flag", s3m::kVersionSt320, s3m::kFlagFastVolumeSlides, true, false, false,
       true},
      {"Amiga limits", s3m::kVersionSt320, s3m::kFlagAmigaLimits, false, true, false, true},
      {"old vibrato", s3m::kVersionSt320, s3m::kFlagVibratoOld, false, false, true, true},
  };
  for (const auto& c : cases) {
    s3m::Module module = Header();
    module.trackerVersion = c.version;
    module.flags = c.flags;
    const Behaviours behaviours = DecideSongSettings(module).behaviours;
    EXPECT_EQ(behaviours.fastVolumeSlides, c.fastVolumeSlides) << c.name;
    EXPECT_EQ(behaviours.amigaLimits, c.amigaLimits) << c.name;
    EXPECT_EQ(behaviours.oldVibrato, c.oldVibrato) << c.name;
    EXPECT_EQ(behaviours.loopStartMovesOnAtEnd, c.loopStartMovesOnAtEnd) << c.name;
  }
}

}  // namespace
}  // namespace orvesta::sound::st3
