#pragma once
// Works out, tick by tick, what the channel status reports: libxmp says which row and tick it
// has just played, and the raw pattern events of our own reader say what that row asked for
// (libxmp keeps only its converted effects). Volumes, the volume meters, panning and the loop
// count follow the Scream Tracker 3 rules from those events.

#include <array>
#include <cstdint>
#include <vector>

#include "sound/Module.h"
#include "sound/PlayerStatus.h"

namespace orvesta::sound {

// What libxmp reports about the tick it has just rendered.
struct TickFacts {
  int position = 0;
  int pattern = 0;
  int row = 0;
  int frame = 0;  // tick within the row; 0 when a new row has just been read
  int speed = 6;
  int tempo = 125;
  bool repositioned = false;  // the tick follows a jump the program asked for
};

// The status of one tick, with what the player needs beyond PlayerStatus itself.
struct TickStatus {
  PlayerStatus status;
  std::array<std::int16_t, kMaxChannels> panning{};
  std::array<bool, kMaxChannels> noteStarted{};
  std::uint64_t rowsPlayed = 0;
  std::uint64_t tick = 0;          // 1 for the first tick played, 0 before it
  std::uint32_t jumpsApplied = 0;  // program jumps taken into account up to this tick
};

// Panning of a 0 (left) .. 15 (right) nibble on the -64..64 scale.
std::int16_t PanningOfNibble(int nibble);
// Where a channel starts: its default panning, else its side, centre when disabled.
std::int16_t InitialPanning(const Module& module, int channel);

// In the instrument volumes: an instrument without a sample, whose number changes nothing.
inline constexpr std::uint8_t kNoDefaultVolume = 255;

// The default volume of each instrument as our reader found it in the headers, index 0 for
// instrument 1: 0..64, and kNoDefaultVolume for an empty slot.
std::vector<std::uint8_t> DefaultVolumes(const Module& module);

class StatusTracker {
 public:
  // instrumentVolumes: default volume of each instrument (0..64 or kNoDefaultVolume), index 0
  // for instrument 1.
  StatusTracker(const Module& module, std::vector<std::uint8_t> instrumentVolumes);

  // The status before anything has been played: every channel zero.
  TickStatus Initial() const;
  // One of the silent ticks before the first row: still the initial status, counted as
  // played so the screen sees each of them.
  TickStatus LeadInTick();
  // Takes in one rendered tick. `looped` tells whether moving into this tick went back to
  // the start of the song, so the caller can show the new count on the tick before it.
  TickStatus Advance(const TickFacts& facts, bool& looped);

  void SetMasterVolume(int volume);
  // How many jumps the program had asked for when the latest one was taken in.
  void SetJumpsApplied(std::uint32_t jumps) { jumpsApplied_ = jumps; }

 private:
  struct Channel {
    std::uint8_t note = 0;
    std::uint8_t instrument = 0;
    int volume = 0;  // 0..63
    int meter = 0;
    std::uint8_t command = 0;  // reported number
    std::uint8_t infoByte = 0;
    std::uint8_t rowFlags = 0;
    std::int16_t panning = 0;
    std::uint8_t memory = 0;  // the last non-zero parameter of the commands sharing it
    PatternEvent event;       // the row's event, kept for the later ticks of the row
    int delayTick = -1;       // tick of a delayed note still to come
    int cutTick = -1;
    bool cut = false;      // ^^ or SCx stopped the note; cleared by the next note
    bool started = false;  // per tick
    bool volumeSent = false;
  };

  bool IsLoopingMove(const TickFacts& facts) const;
  void StartRow(const TickFacts& facts);
  void ReadRowEvent(Channel& channel, const PatternEvent& event, int speed);
  void ApplyNote(Channel& channel, const PatternEvent& event);
  void RunTickEffects(Channel& channel, int frame);
  void SlideVolume(Channel& channel, int frame);
  void Retrigger(Channel& channel, int frame);
  void MoveMeter(Channel& channel);
  TickStatus Snapshot(const TickFacts& facts, bool newRow) const;

  const Module& module_;
  std::vector<std::uint8_t> instrumentVolumes_;
  int channelCount_;
  std::array<Channel, kMaxChannels> channels_{};
  bool fastSlides_ = false;  // Scream Tracker 3.00 slides on the first tick of a row too
  int masterVolume_ = 64;
  std::uint16_t loopCount_ = 0;
  std::uint64_t rowsPlayed_ = 0;
  std::uint64_t ticksPlayed_ = 0;
  std::uint32_t jumpsApplied_ = 0;
  bool anyRowPlayed_ = false;
  // The row played last, for telling a wrap of the song from an ordinary move.
  int lastPosition_ = 0;
  int lastRow_ = 0;
  bool lastRowJumpsBack_ = false;
  bool lastRowBreaks_ = false;
  bool lastRowLoopsPattern_ = false;
};

}  // namespace orvesta::sound
