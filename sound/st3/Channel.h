#pragma once
// One channel under Scream Tracker 3's rules: the note, instrument and volume of each row, and
// every command's effect tick by tick on the channel's period, volume and panning, with the
// tracker's shared parameter memory. What the channel's voice must do next is read out once a
// tick (Voice), and so are the facts the status reports (Shown).

#include <array>
#include <cstdint>
#include <vector>

#include "sound/mix/Sample.h"
#include "sound/mix/VoiceControl.h"
#include "sound/opl/FmControl.h"
#include "sound/s3m/Module.h"
#include "sound/st3/Pitch.h"
#include "sound/st3/SongFlow.h"
#include "sound/st3/SongSettings.h"
#include "sound/st3/Waveforms.h"

namespace orvesta::sound::st3 {

// What all channels share: the song, its flow and the song-wide settings and volumes.
struct SongContext {
  const s3m::Module& module;
  const std::vector<mix::Sample>& samples;
  SongFlow& flow;
  const Behaviours& behaviours;
  PeriodLimits limits;
  int globalVolume = 64;               // 0..64, the header's and V's (and W's)
  std::uint8_t globalSlideMemory = 0;  // W's, one for the song
  int masterVolume = 64;               // the program's, 0..64
  int shownMasterVolume = 64;          // what the volume meters are scaled by: the program's or V's
};

// The channel's status as the program is shown it.
struct ChannelShown {
  std::uint8_t rowFlags = 0;
  std::uint8_t note = 0;
  std::uint8_t instrument = 0;
  int volume = 0;  // 0..63
  int meter = 0;   // 0..63, before the master volume
  std::uint8_t command = 0;
  std::uint8_t infoByte = 0;
  std::int16_t panning = 0;
  bool started = false;  // a sample started this tick (a note or a retrigger)
};

class Channel {
 public:
  Channel() = default;
  Channel(std::uint8_t setting, PeriodLimits limits, std::int16_t shownPanning, int soundPanning,
          const Behaviours& behaviours = {});

  // The first tick of a row: the row's event, then its note (unless delayed).
  // voiceActive: the voice still plays its sample.
  void ReadRow(const s3m::PatternEvent& event, bool voiceActive, SongContext& song);
  // Each tick (the first of every repetition of a row included): the commands' effects.
  // voiceActive: the voice still plays its sample as the tick starts.
  void RunTick(SongContext& song, bool voiceActive = true);
  // The voice control for the tick just run; trigger and stop are given once.
  mix::VoiceControl Voice(const SongContext& song);
  // The FM voice's control for the tick just run (AdLib channels; the others give none); a
  // note's start is given once.
  opl::FmControl Fm(const SongContext& song);
  // The chip channel an AdLib channel plays on, 0..8; -1 for the others.
  int FmChannel() const { return fm_ ? fmChannel_ : -1; }
  // After the tick's voice is read: the volume meter moves, then the status is read.
  void UpdateMeter();
  // Clears what lasts one tick.
  void EndTick();

  const ChannelShown& Shown() const { return shown_; }
  // The program's volume for the channel (0..64), until the next note starts.
  void SetProgramVolume(int volume) { programVolume_ = volume; }
  bool Sounding(bool voiceActive) const;

 private:
  void PlayNote(SongContext& song, bool voiceActive);
  void Trigger(const mix::Sample* sample, std::uint32_t offset);
  void TriggerFm(const opl::Patch* patch);
  void FirstTickCommands(SongContext& song);
  void LaterTickCommands(SongContext& song);
  void SpecialFirstTick(SongContext& song);
  void SetPeriod(int period);
  // The note's period, or its frequency where the pitch is kept in Hz.
  int NotePitch(std::uint8_t note) const;
  void SetVolume(int volume);
  // The memory the row's command takes a zero parameter from.
  std::uint8_t& Memory();
  void UseMemory();
  void UseVibratoMemory();
  void SlideVolume(const SongContext& song, int tick);
  void SlideGlobalVolume(SongContext& song, int tick);
  void SlidePitch(int tick, int direction);
  void TonePortamento(bool fromL);
  void Vibrato(const SongContext& song, int info, int shift);
  void Tremolo(const SongContext& song);
  void Tremor();
  void RestartTremor();
  void Arpeggio(int tick);
  void Retrigger(int tick);
  void RetriggerNow();
  int Modulation(const SongContext& song, int type, int& position) const;

  bool pcm_ = true;
  std::uint8_t setting_ = 0;  // the header's channel setting: the tracker's own channel order
  bool fm_ = false;           // an AdLib melody channel: its notes play on the FM chip
  int fmChannel_ = 0;
  PeriodLimits limits_;  // a PCM channel: AdLib and disabled channels play nothing
  s3m::PatternEvent event_;
  std::uint8_t info_ = 0;  // the row's parameter, as memory fills it in

  // The tracker's own state of the channel.
  bool used_ = false;  // has had an event: commands run from then on
  int volume_ = 0;
  int baseVolume_ = 0;    // before tremolo and tremor
  int period_ = 0;        // what is heard, vibrato and arpeggio included
  int basePeriod_ = 0;    // the note's period as slides have moved it
  int targetPeriod_ = 0;  // of the tone portamento
  int c2spd_ = kMiddleCSpeed;
  int instrument_ = 0;  // the last one given with a sample; 0 for none
  std::uint8_t note_ = 0;
  std::uint8_t memory_ = 0;  // the last non-zero parameter of any command
  // The file's rules; with pitchInHertz the periods above hold frequencies in Hz.
  Behaviours behaviours_;
  bool voiceActive_ = true;  // as the tick started
  // With a memory for each command: D K L, E F, I, J, Q, R, S.
  std::array<std::uint8_t, 7> memories_{};
  std::uint8_t vibratoMemory_ = 0;  // H and U
  std::uint8_t portamentoMemory_ = 0;
  std::uint32_t offset_ = 0;
  std::uint32_t offsetMemory_ = 0;
  int vibratoPosition_ = 0;     // bit 7: restart the waveform when it is next used
  std::uint8_t waveforms_ = 0;  // bits 1..3 vibrato, bits 5..7 tremolo
  int tremorCount_ = 0;         // ticks left of the phase after this one
  bool tremorOn_ = false;
  int retriggerCount_ = 0;
  int cutCount_ = 0;
  int delayCount_ = 0;
  bool glissando_ = false;
  int soundPanning_ = 0;  // -64..64, 128 surround

  // The voice.
  const mix::Sample* nextSample_ = nullptr;  // the last instrument's, for the next note
  const mix::Sample* voiceSample_ = nullptr;
  bool trigger_ = false;
  std::uint32_t triggerOffset_ = 0;
  bool stop_ = false;
  bool cut_ = false;            // ^^ or an empty instrument ended the voice: Q cannot bring it back
  bool frozen_ = false;         // SCx stopped it where it was, until the pitch is set again
  bool endingPastTop_ = false;  // the last tick's period was below zero: the sample ends now
  int programVolume_ = 64;

  // The FM voice.
  const opl::Patch* nextPatch_ = nullptr;  // the last AdLib instrument's, for the next note
  const opl::Patch* fmPatch_ = nullptr;    // what the voice plays
  bool fmTrigger_ = false;
  bool fmKeyOn_ = false;
  bool fmPlaying_ = false;  // a note has been keyed and not cut
  // A note with a tone portamento on an AdLib channel does not slide: the pitch goes to the
  // target at once on the next row that brings no note.
  bool fmJumpToTarget_ = false;

  ChannelShown shown_;
  bool volumeSent_ = false;
  bool keyedOff_ = false;
};

}  // namespace orvesta::sound::st3
