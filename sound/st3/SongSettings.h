#pragma once
// What a song's header decides about how it plays, read once when the song is loaded: the
// starting speed, tempo and volumes, the card the song was made on, where each channel starts,
// and the rules that differ from one file to another. Everything that plays or shows the song
// reads these, never the header's raw bytes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/s3m/Module.h"
#include "sound/st3/Writer.h"

namespace orvesta::sound::st3 {

// The rules that differ between files, each named for what it does to the sound.
struct Behaviours {
  // Volume slides move on the row's first tick too: the header's fast-slides flag, or any
  // file saved by Scream Tracker 3.00, which always slid so.
  bool fastVolumeSlides = false;
  // Pitches are held to the Amiga's range, the channel's own periods as well as the output.
  bool amigaLimits = false;
  // Vibrato twice as deep, as Scream Tracker 2 played it.
  bool oldVibrato = false;
  // When a pattern loop has played its count the loop's start moves past the SBx row;
  // Scream Tracker 3.01 and before leave it where SB0 put it.
  bool loopStartMovesOnAtEnd = true;

  // What the trackers after Scream Tracker 3 play differently, as the file's writer played it.
  // One parameter memory per command (D with K and L, E with F, I, J, Q, R, S), where
  // Scream Tracker 3 keeps one for all commands.
  bool separateMemories = false;
  // The pitch is a frequency in Hz, not a whole number of period units: notes play at the
  // equal-tempered frequency, and slides and vibrato move it without rounding.
  bool pitchInHertz = false;
  // A note without an instrument number starts from the sample's beginning unless its own row
  // gives O; Scream Tracker 3 starts it where the last O put the note before.
  bool offsetOnlyOnItsRow = false;
  // E and F slide the note's own pitch, not the one an arpeggio or vibrato left sounding.
  bool pitchSlidesFromTheNote = false;
  // K and L slide the volume on the first tick as D does, so their fine slides work.
  bool combinedSlidesOnFirstTick = false;
  // Q counts its ticks down from the row's note and fires on every tick of Q00.
  bool itRetrigger = false;
  // Q leaves a sample that has run out before the retrigger silent.
  bool shortSampleNoRetrigger = false;
  // Both halves of a stereo sample, each on its own side; Scream Tracker 3 plays the left.
  bool stereoSamples = false;
  // Volume-column values 128..192 set the panning (0..64 left to right).
  bool volumeColumnPanning = false;
  // W: the global volume slides as D slides a channel's.
  bool globalVolumeSlide = false;
  // The mix is stereo whatever the header's stereo flag says.
  bool alwaysStereo = false;
  // S6x adds x ticks to its row, the S6x of all channels added up; Scream Tracker 3 has no
  // such command and ignores it.
  bool tickDelays = false;

  bool operator==(const Behaviours&) const = default;
};

// The names of the behaviours that are on ("fastVolumeSlides", "separateMemories", ...), in
// the order above.
std::vector<std::string> BehaviourNames(const Behaviours& behaviours);

// The card a song was saved with: each played the header's mixing volume its own way.
enum class Card { kSoundBlaster, kGravisUltrasound };

struct SongSettings {
  int speed = 6;          // ticks a row at the start
  int tempo = 125;        // at the start, 33..255
  int globalVolume = 64;  // 0..64
  Card card = Card::kSoundBlaster;
  bool stereo = true;  // a mono song plays every voice in the centre
  // How loud the output is as the card played the header's mixing volume: a voice at volume
  // 64 fully to one side plays at mixingVolume / 128 of full scale.
  int mixingVolume = 48;
  // Where each channel is shown to start (-64..64): its default panning, else its side; the
  // centre for an unused, disabled or AdLib channel.
  std::array<std::int16_t, s3m::kS3mChannels> shownPanning{};
  // Where each channel sounds before any panning command: its default panning, else its side
  // at the tracker's own positions (3 and 12 of 0..15), not fully to one side.
  std::array<int, s3m::kS3mChannels> soundPanning{};
  Writer writer;  // who saved the file, whatever rules were chosen
  Behaviours behaviours;
};

// `rules`: the writer's own (the default), or Scream Tracker 3's whoever saved the file.
SongSettings DecideSongSettings(const s3m::Module& module,
                                RuleChoice rules = RuleChoice::kAsWritten);

}  // namespace orvesta::sound::st3
