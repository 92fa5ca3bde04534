#pragma once
// Where the song is and where it goes next: the order list with its 254 (skip) and 255 (end)
// markers, the speed and tempo, and the commands that move the song (B, C, SBx, SEx), as
// Scream Tracker 3 plays them. Every row's commands are given in during its first tick; the
// move happens after the row's last tick. The song has been heard once when playback comes
// back to a row it has played before in the same state of the pattern loop, as the reference
// players end a song: a break or jump that wraps round to rows not heard yet plays on.

#include <cstdint>
#include <vector>

#include "sound/s3m/Module.h"
#include "sound/st3/SongSettings.h"
#include "sound/st3/Waveforms.h"

namespace orvesta::sound::st3 {

// Some order entry names a pattern of the file: there is a song to play.
bool HasPlayableOrder(const s3m::Module& module);

class SongFlow {
 public:
  SongFlow(const s3m::Module& module, const SongSettings& settings);

  // Some order entry names a pattern of the file: there is a song to play.
  bool Playable() const { return playable_; }

  int Position() const { return position_; }
  int Pattern() const { return pattern_; }
  int Row() const { return row_; }
  int TickInRow() const { return tick_; }  // 0 on the first tick of each repetition of a row
  bool RepeatingRow() const { return repetition_ > 0; }
  int Speed() const { return speed_; }
  int Tempo() const { return tempo_; }
  // The row's event for a channel; an empty one where the pattern is missing.
  const s3m::PatternEvent& Event(int channel) const;

  // The first tick's commands.
  void SetSpeed(int speed);
  void SetTempo(int tempo);
  void JumpToOrder(int position);
  void BreakToRow(std::uint8_t parameter);
  void PatternLoop(int count);  // SBx: 0 marks the start
  // SEx; rank: the channel's place in the tracker's own order (its channel setting).
  void PatternDelay(int rows, int rank);
  // S6x, under the rules of the trackers that have it: x more ticks in the row, the S6x of
  // all channels added up.
  void TickDelay(int ticks);

  // Moves past the tick just played. True when the move goes to a row already heard in the
  // same loop state: the song has been played once, and what follows plays it again.
  bool EndTick();
  // The random waveform's number: stepped every tick, reset on entering a pattern.
  SongRandom& Random() { return random_; }

  // A jump the program asks for: row 0 of the position, from its first tick. A 254 marker
  // plays the next position after it, as in the song, unless the jump goes backwards onto it:
  // then the nearest playable position before it. True when the jump lands on an end marker
  // and so restarts the song.
  bool JumpTo(int position);

 private:
  // Enters the first playable position from `index` on; true when it had to start over.
  bool EnterPosition(int index, int row);
  bool IsPlayable(int index) const;
  // An order entry passed over: the 254 marker, or a pattern the file does not hold.
  bool IsSkipped(int index) const;
  // Marks the current row heard in the current loop state; true when it had been already.
  bool Visit();
  void ForgetVisits();

  const s3m::Module& module_;
  SongRandom random_;
  bool playable_ = false;
  bool loopStartMovesOnAtEnd_ = true;

  int position_ = 0;
  int pattern_ = 0;
  int row_ = 0;
  int tick_ = 0;
  int speed_ = 6;
  int tempo_ = 125;
  int repetition_ = 0;  // of the row, under SEx
  int rowDelay_ = 0;
  int delayRank_ = 0;  // of the channel whose SEx set rowDelay_
  int tickDelay_ = 0;

  // Set by the row's commands, taken after its last tick.
  int jumpPosition_ = -1;
  bool breakPattern_ = false;
  int breakRow_ = 0;
  int loopRow_ = -1;  // where SBx goes back to; -1 for none set in this pattern
  int loopCount_ = 0;
  int loopJumpRow_ = -1;

  // Per order position and row, bit n: heard with the loop counter at n (0: no loop running).
  std::vector<std::uint32_t> visits_;
};

}  // namespace orvesta::sound::st3
