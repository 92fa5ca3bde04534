/*
 * Checks how the header fields of a module turn into the settings its song is played with. The
 * tests start from the module Header() builds in memory, overwrite just the fields a case is
 * about, pass it to DecideSongSettings and compare the result with a table row. No file is read;
 * where the decision needs raw header bytes, the test fills them in itself. Rule sets are compared
 * as ordered lists of names, so a change in the order of BehaviourNames fails here as surely as a
 * changed rule.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
  // The card test writes a GUS address into instruments[0], so the list must hold an entry.
  module.instruments.resize(1);
  module.instruments[0].type = 1;
  return module;
}

// Speeds 0 and 255 fall back to 6, and tempos up to 32 fall back to 125; 1, 254 and 33 sit at the
// edges of what is kept. The two fall back independently: {255, 0} and {0, 32} both end as 6 and
// 125, while {31, 100} passes through unchanged.
TEST(SongSettings, StartingSpeedAndTempoPlayWhatTheTrackerPlays) {
  const struct {
    // Kept as int so that a failure message prints a number; a std::uint8_t would be streamed as a
    // character.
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
  // The top bit of the byte is the stereo flag and the low seven bits are the volume. Mono 48
  // gives 48 * 8 / 11 = 34.9, expected as 35. A byte of 0 takes both rules in turn: volume 0
  // becomes 48, and the clear top bit makes it mono, so 35 again.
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
  // The same address 0x37 means a GUS under version 3.20 above, so here it is the tracker word
  // that turns the answer.
  s3m::Module otherTracker = Header();
  otherTracker.trackerVersion = 0x2013;
  otherTracker.instruments[0].gusAddress = 0x37;
  EXPECT_EQ(DecideSongSettings(otherTracker).card, Card::kSoundBlaster)
      << "only Scream Tracker 3 leaves GUS addresses behind";
}

// Each flag must switch on its own behaviour and leave the others alone. Version 3.00 slides fast
// with no flag set, and of the three versions only 3.20 moves the loop start on at the end.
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

// The header's tracker word names who saved the file; Schism Tracker's 4FFF keeps the date of
// its build in the reserved word at 0x36 instead.
TEST(SongSettings, TheWriterIsTheTrackerWordsOwner) {
  // The top hex digit picks the tracker and the lower three give the version in the name: 0x3214
  // is Impulse Tracker 2.14. An unrecognised word is printed whole, in hex. The 0x4FFF case sets
  // no file bytes, so its name carries no date.
  const struct {
    std::uint16_t version;
    Tracker tracker;
    const char* name;
  } cases[] = {
      {0x1300, Tracker::kScreamTracker, "Scream Tracker 3.00"},
      {0x1320, Tracker::kScreamTracker, "Scream Tracker 3.20"},
      {0x2100, Tracker::kImagoOrpheus, "Imago Orpheus 1.00"},
      {0x3214, Tracker::kImpulseTracker, "Impulse Tracker 2.14"},
      {0x4FFF, Tracker::kSchismTracker, "Schism Tracker"},
      {0x5131, Tracker::kOpenMpt, "OpenMPT 1.31"},
      {0x7100, Tracker::kOther, "unknown tracker 7100"},
  };
  for (const auto& c : cases) {
    s3m::Module module = Header();
    module.trackerVersion = c.version;
    const Writer writer = DecideSongSettings(module).writer;
    EXPECT_EQ(writer.tracker, c.tracker) << c.name;
    EXPECT_EQ(WriterName(writer), c.name);
  }
}

// Each writer's own rules where they part from Scream Tracker 3's, and none of them when the
// listener asks for Scream Tracker 3's.
TEST(SongSettings, EachWriterPlaysByItsOwnRules) {
  using Names = std::vector<std::string>;
  // What every tracker after Scream Tracker 3 plays, after the rules of its own.
  const Names later = {"combinedSlidesOnFirstTick", "stereoSamples", "volumeColumnPanning",
                       "globalVolumeSlide"};
  // Builds a list in the order BehaviourNames gives: own rules, the shared ones, those in after,
  // then tickDelays. For example, with({}, {"alwaysStereo"}) puts alwaysStereo between
  // globalVolumeSlide and tickDelays. Rows with itRetrigger or shortSampleNoRetrigger are spelled
  // out in full, because those names fall in the middle of the shared ones.
  const auto with = [&](Names own, const Names& after = {}) {
    own.insert(own.end(), later.begin(), later.end());
    own.insert(own.end(), after.begin(), after.end());
    own.push_back("tickDelays");
    return own;
  };
  // The days count from 2009-10-31, so 2385 is 2016-05-12 and 4201 is 2021-05-02. Later Schism
  // Tracker builds gain rules: shortSampleNoRetrigger by day 4016, pitchInHertz by day 4201.
  // OpenMPT goes the other way, dropping one rule at each of 1.26, 1.27 and 1.28.
  const struct {
    const char* name;
    std::uint16_t version;
    int schismDays;  // written at 0x36 for a 4FFF file
    Names writerRules;
  } cases[] = {
      {"Scream Tracker 3.20", 0x1320, 0, {}},
      {"Impulse Tracker 2.14",
       0x3214,
       0,
       {"separateMemories", "pitchInHertz", "offsetOnlyOnItsRow", "pitchSlidesFromTheNote",
        "combinedSlidesOnFirstTick", "itRetrigger", "shortSampleNoRetrigger", "stereoSamples",
        "volumeColumnPanning", "globalVolumeSlide", "tickDelays"}},
      {"Imago Orpheus", 0x2100, 0,
       with({"separateMemories", "offsetOnlyOnItsRow", "pitchSlidesFromTheNote"})},
      {"Schism Tracker of 2016-05-12", 0x4FFF, 2385,
       with({"separateMemories", "offsetOnlyOnItsRow", "pitchSlidesFromTheNote"})},
      {"Schism Tracker of 2020",
       0x4FFF,
       4016,
       {"separateMemories", "offsetOnlyOnItsRow", "pitchSlidesFromTheNote",
        "combinedSlidesOnFirstTick", "shortSampleNoRetrigger", "stereoSamples",
        "volumeColumnPanning", "globalVolumeSlide", "tickDelays"}},
      {"Schism Tracker of 2021-05-02",
       0x4FFF,
       4201,
       {"separateMemories", "pitchInHertz", "offsetOnlyOnItsRow", "pitchSlidesFromTheNote",
        "combinedSlidesOnFirstTick", "shortSampleNoRetrigger", "stereoSamples",
        "volumeColumnPanning", "globalVolumeSlide", "tickDelays"}},
      {"Schism Tracker's older word", 0x4050 + 2000, 0,
       with({"separateMemories", "offsetOnlyOnItsRow", "pitchSlidesFromTheNote"})},
      {"OpenMPT 1.19", 0x5119, 0,
       with({"separateMemories", "offsetOnlyOnItsRow", "pitchSlidesFromTheNote"},
            {"alwaysStereo"})},
      {"OpenMPT 1.26", 0x5126, 0,
       with({"offsetOnlyOnItsRow", "pitchSlidesFromTheNote"}, {"alwaysStereo"})},
      {"OpenMPT 1.27", 0x5127, 0, with({"offsetOnlyOnItsRow"}, {"alwaysStereo"})},
      {"OpenMPT 1.28", 0x5128, 0, with({}, {"alwaysStereo"})},
      {"another tracker", 0x7100, 0, with({})},
  };
  // Expected at the head of the list for every writer, and the whole list once Scream Tracker 3's
  // rules are asked for.
  const Names kept = {"loopStartMovesOnAtEnd"};
  for (const auto& c : cases) {
    s3m::Module module = Header();
    module.trackerVersion = c.version;
    // Long enough to hold the word at 0x36, which is stored low byte first: 2385 is 0x0951, so
    // 0x51 goes to 0x36 and 0x09 to 0x37.
    module.fileBytes.assign(0x60, 0);
    module.fileBytes[0x36] = static_cast<std::uint8_t>(c.schismDays & 0xFF);
    module.fileBytes[0x37] = static_cast<std::uint8_t>(c.schismDays >> 8);
    Names expected = kept;
    expected.insert(expected.end(), c.writerRules.begin(), c.writerRules.end());
    EXPECT_EQ(BehaviourNames(DecideSongSettings(module).behaviours), expected) << c.name;
    EXPECT_EQ(BehaviourNames(DecideSongSettings(module, RuleChoice::kScreamTracker3).behaviours),
              kept)
        << c.name;
  }
}

// OpenMPT mixes its files in stereo whatever the header's flag; Scream Tracker 3's rules keep
// a mono header mono.
TEST(SongSettings, OpenMptFilesMixInStereo) {
  s3m::Module module = Header();
  module.trackerVersion = 0x5128;
  // The stereo bit is clear, so the header by itself asks for mono.
  module.masterVolumeByte = 48;
  EXPECT_TRUE(DecideSongSettings(module).stereo);
  // Forced stereo also escapes the 8/11 reduction for mono, which would have given 35.
  EXPECT_EQ(DecideSongSettings(module).mixingVolume, 48);
  EXPECT_FALSE(DecideSongSettings(module, RuleChoice::kScreamTracker3).stereo);
}

}  // namespace
}  // namespace orvesta::sound::st3
