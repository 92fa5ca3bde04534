#include "sound/st3/SongFlow.h"

#include <algorithm>

namespace orvesta::sound::st3 {
namespace {

const s3m::PatternEvent kNoEvent{};
// SBx counts at most 15 + 1 passes: a loop state fits a 32-bit mask of visits.
constexpr int kLoopStates = 17;

}  // namespace

bool HasPlayableOrder(const s3m::Module& module) {
  return std::any_of(module.orders.begin(), module.orders.end(),
                     [&](std::uint8_t order) { return order < module.patterns.size(); });
}

SongFlow::SongFlow(const s3m::Module& module, const SongSettings& settings)
    : module_(module),
      loopStartMovesOnAtEnd_(settings.behaviours.loopStartMovesOnAtEnd),
      speed_(settings.speed),
      tempo_(settings.tempo) {
  playable_ = HasPlayableOrder(module);
  visits_.assign(module.orders.size() * s3m::kRowsPerPattern, 0);
  EnterPosition(0, 0);
  Visit();
}

const s3m::PatternEvent& SongFlow::Event(int channel) const {
  if (pattern_ >= static_cast<int>(module_.patterns.size()) || channel < 0 ||
      channel >= s3m::kS3mChannels) {
    return kNoEvent;
  }
  return module_.patterns[static_cast<std::size_t>(pattern_)]
      .rows[static_cast<std::size_t>(row_)][static_cast<std::size_t>(channel)];
}

void SongFlow::SetSpeed(int speed) {
  if (speed > 0) speed_ = speed;
}

// Tempos of 32 and below change nothing.
void SongFlow::SetTempo(int tempo) {
  if (tempo > 32) tempo_ = tempo;
}

void SongFlow::JumpToOrder(int position) {
  jumpPosition_ = position;
  breakPattern_ = true;
}

// The row is given as tens and units, each a nibble (C1D is row 23, as the reference players
// read it); a row past the pattern's end makes the command do nothing.
void SongFlow::BreakToRow(std::uint8_t parameter) {
  const int row = (parameter >> 4) * 10 + (parameter & 0x0F);
  if (row < s3m::kRowsPerPattern) {
    breakRow_ = row;
    breakPattern_ = true;
  }
}

// One loop for the whole song, not one per channel: an SBx on any channel counts it down, and
// each SBx on a row counts once.
void SongFlow::PatternLoop(int count) {
  if (count == 0) {
    loopRow_ = row_;
    return;
  }
  if (loopCount_ == 0) {
    loopCount_ = count + 1;
    if (loopRow_ == -1) loopRow_ = 0;
  }
  if (loopCount_ > 1) {
    --loopCount_;
    loopJumpRow_ = loopRow_;
  } else {
    loopCount_ = 0;
    if (loopStartMovesOnAtEnd_) loopRow_ = row_ + 1;
  }
}

// Only the first delay given on a row counts, and first means in the tracker's own channel
// order, left channels before right ones: Scream Tracker 3 keeps its channels by their
// setting (L1..L8, R1..R8) and runs a row's commands through them in that order, as its
// replayer's port shows and OpenMPT's sources note for this command (libopenmpt itself does
// not play it so). The row's other commands go by the pattern's channels, the last speed or
// tempo winning, as libopenmpt and xmp play them. SE0 sets no delay.
void SongFlow::PatternDelay(int rows, int rank) {
  if (repetition_ != 0 || rows == 0) return;
  if (rowDelay_ == 0 || rank < delayRank_) {
    rowDelay_ = rows;
    delayRank_ = rank;
  }
}

void SongFlow::TickDelay(int ticks) {
  tickDelay_ += ticks;
}

bool SongFlow::EndTick() {
  if (++tick_ < speed_ + tickDelay_) {
    return false;
  }
  tick_ = 0;
  tickDelay_ = 0;
  if (repetition_ < rowDelay_) {
    ++repetition_;
    return false;
  }
  repetition_ = 0;
  rowDelay_ = 0;
  int next = row_ + 1;
  if (loopJumpRow_ != -1) {
    next = loopJumpRow_;
    loopJumpRow_ = -1;
  }
  // A running pattern loop holds back a break or jump until it has ended.
  if (next < s3m::kRowsPerPattern && !(loopCount_ == 0 && breakPattern_)) {
    row_ = next;
  } else {
    const int target = breakPattern_ && jumpPosition_ >= 0 ? jumpPosition_ : position_ + 1;
    const int row = breakPattern_ ? breakRow_ : 0;
    jumpPosition_ = -1;
    breakPattern_ = false;
    breakRow_ = 0;
    EnterPosition(target, row);
  }
  if (!Visit()) {
    return false;
  }
  // Heard once: from here on the visits count towards the next time round.
  ForgetVisits();
  Visit();
  return true;
}

bool SongFlow::Visit() {
  if (position_ < 0 || static_cast<std::size_t>(position_) >= module_.orders.size()) {
    return false;
  }
  std::uint32_t& row = visits_[static_cast<std::size_t>(position_ * s3m::kRowsPerPattern + row_)];
  const std::uint32_t state = std::uint32_t{1} << std::clamp(loopCount_, 0, kLoopStates - 1);
  const bool heard = (row & state) != 0;
  row |= state;
  return heard;
}

void SongFlow::ForgetVisits() {
  std::fill(visits_.begin(), visits_.end(), 0);
}

bool SongFlow::IsSkipped(int index) const {
  const std::uint8_t order = module_.orders[static_cast<std::size_t>(index)];
  return order == s3m::kOrderSkip || (order != s3m::kOrderEnd && order >= module_.patterns.size());
}

bool SongFlow::IsPlayable(int index) const {
  return index >= 0 && index < static_cast<int>(module_.orders.size()) &&
         module_.orders[static_cast<std::size_t>(index)] < module_.patterns.size();
}

bool SongFlow::JumpTo(int position) {
  const int current = position_;
  jumpPosition_ = -1;
  breakPattern_ = false;
  breakRow_ = 0;
  loopCount_ = 0;
  loopJumpRow_ = -1;
  rowDelay_ = 0;
  tickDelay_ = 0;
  repetition_ = 0;
  tick_ = 0;
  if (position < current && position >= 0 && position < static_cast<int>(module_.orders.size()) &&
      IsSkipped(position)) {
    int before = position;
    while (before >= 0 && !IsPlayable(before)) --before;
    if (before >= 0) position = before;
  }
  const bool restarted = EnterPosition(position, 0);
  // The listener chose where to go: the song is heard once from there.
  ForgetVisits();
  Visit();
  return restarted;
}

bool SongFlow::EnterPosition(int index, int row) {
  bool restarted = false;
  const int count = static_cast<int>(module_.orders.size());
  // At most two passes over the list: a list of markers only plays nothing new.
  for (int steps = 0; steps <= 2 * count + 1; ++steps) {
    if (index < 0 || index >= count ||
        module_.orders[static_cast<std::size_t>(index)] == s3m::kOrderEnd) {
      index = 0;
      restarted = true;
      if (count == 0 || module_.orders[0] == s3m::kOrderEnd) break;
      continue;
    }
    // The reference players pass over an entry naming a pattern the file does not hold as
    // they pass over 254, so one at the end of the list ends the song there.
    if (IsSkipped(index)) {
      ++index;
      continue;
    }
    break;
  }
  position_ = std::clamp(index, 0, std::max(count - 1, 0));
  pattern_ = count > 0 ? module_.orders[static_cast<std::size_t>(position_)] : 0;
  row_ = std::clamp(row, 0, s3m::kRowsPerPattern - 1);
  tick_ = 0;
  loopRow_ = -1;
  loopJumpRow_ = -1;
  random_.Reset();
  return restarted;
}

}  // namespace orvesta::sound::st3
