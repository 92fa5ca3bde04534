#include "sound/StatusTracker.h"

#include <algorithm>
#include <string_view>

#include "sound/St3Events.h"

namespace orvesta::sound {
namespace {

constexpr std::uint8_t kCommandS = 19;
// Scream Tracker 3 keeps channel volumes in 0..63: a 64 in the module is taken in as 63, so
// slides and retriggers start from 63 and never climb past it.
constexpr int kTopVolume = 63;

int HeldVolume(int volume) {
  return std::clamp(volume, 0, kTopVolume);
}
constexpr std::int16_t kSurround = 128;

constexpr std::uint8_t Letter(char letter) {
  return static_cast<std::uint8_t>(letter - 'A' + 1);
}
constexpr int High(std::uint8_t value) {
  return value >> 4;
}
constexpr int Low(std::uint8_t value) {
  return value & 0x0F;
}

bool IsVolumeSlide(std::uint8_t command) {
  return command == Letter('D') || command == Letter('K') || command == Letter('L');
}

// Scream Tracker 3 keeps one parameter per channel for nearly all its commands: a zero
// parameter repeats the last non-zero one, whichever of these commands gave it (a vibrato's
// H82 makes a later D00 slide down by 2).
bool SharesMemory(std::uint8_t command) {
  constexpr std::string_view kSharing = "DEFHIJKLQRSU";
  return command != 0 && kSharing.find(static_cast<char>('A' + command - 1)) != kSharing.npos;
}

bool IsSubCommand(const PatternEvent& event, int subCommand) {
  return event.command == kCommandS && High(event.parameter) == subCommand;
}

// Volume change of a retriggered note, by the high nibble of Q's parameter.
int RetriggerVolume(int volume, int kind) {
  switch (kind) {
    case 0x1:
      return volume - 1;
    case 0x2:
      return volume - 2;
    case 0x3:
      return volume - 4;
    case 0x4:
      return volume - 8;
    case 0x5:
      return volume - 16;
    case 0x6:
      return volume * 2 / 3;
    case 0x7:
      return volume / 2;
    case 0x9:
      return volume + 1;
    case 0xA:
      return volume + 2;
    case 0xB:
      return volume + 4;
    case 0xC:
      return volume + 8;
    case 0xD:
      return volume + 16;
    case 0xE:
      return volume * 3 / 2;
    case 0xF:
      return volume * 2;
    default:
      return volume;
  }
}

}  // namespace

std::vector<std::uint8_t> DefaultVolumes(const Module& module) {
  std::vector<std::uint8_t> volumes;
  for (const InstrumentInfo& instrument : module.instruments) {
    volumes.push_back(instrument.type == 0 ? kNoDefaultVolume
                                           : std::min<std::uint8_t>(instrument.volume, 64));
  }
  return volumes;
}

std::int16_t PanningOfNibble(int nibble) {
  return static_cast<std::int16_t>((std::clamp(nibble, 0, 15) * 128 + 7) / 15 - 64);
}

std::int16_t InitialPanning(const Module& module, int channel) {
  const std::uint8_t setting = module.channelSettings.at(channel);
  if (setting == 255 || (setting & 0x80) != 0) {
    return 0;
  }
  const std::uint8_t defaultPanning = module.defaultPanning.at(channel);
  if (module.hasDefaultPanning && (defaultPanning & 0x20) != 0) {
    return PanningOfNibble(defaultPanning & 0x0F);
  }
  if (setting < 8) {
    return -64;
  }
  return setting < 16 ? 64 : 0;  // the AdLib channels sit in the middle
}

StatusTracker::StatusTracker(const Module& module, std::vector<std::uint8_t> instrumentVolumes)
    : module_(module),
      instrumentVolumes_(std::move(instrumentVolumes)),
      channelCount_(std::clamp<int>(module.channelCount, 0, kMaxChannels)) {
  for (int c = 0; c < channelCount_; ++c) {
    channels_[c].panning = InitialPanning(module, c);
  }
  fastSlides_ = HasFastSlides(module);
}

TickStatus StatusTracker::Initial() const {
  TickStatus tick;
  tick.status.channelCount = static_cast<std::uint16_t>(channelCount_);
  tick.status.speed = module_.initialSpeed;
  tick.status.tempo = module_.initialTempo > 32 ? module_.initialTempo : 125;
  const auto first = std::find_if(module_.orders.begin(), module_.orders.end(),
                                  [](std::uint8_t order) { return order < 254; });
  tick.status.pattern = first == module_.orders.end() ? 0 : *first;
  for (int c = 0; c < channelCount_; ++c) {
    tick.panning[c] = channels_[c].panning;
  }
  return tick;
}

TickStatus StatusTracker::LeadInTick() {
  ++ticksPlayed_;
  TickStatus tick = Initial();
  tick.tick = ticksPlayed_;
  tick.jumpsApplied = jumpsApplied_;
  return tick;
}

void StatusTracker::SetMasterVolume(int volume) {
  masterVolume_ = std::clamp(volume, 0, 64);
}

TickStatus StatusTracker::Advance(const TickFacts& facts, bool& looped) {
  looped = false;
  ++ticksPlayed_;
  const bool newRow = facts.frame == 0;
  if (newRow) {
    if (IsLoopingMove(facts)) {
      ++loopCount_;
      looped = true;
    }
    StartRow(facts);
  }
  for (int c = 0; c < channelCount_; ++c) {
    Channel& channel = channels_[c];
    if (!newRow) {
      RunTickEffects(channel, facts.frame);
    }
    MoveMeter(channel);
  }
  TickStatus tick = Snapshot(facts, newRow);
  for (int c = 0; c < channelCount_; ++c) {
    channels_[c].started = false;
    channels_[c].volumeSent = false;
  }
  return tick;
}

// Going back to the start of the song: a B jump to this or an earlier position, or leaving the
// last order position (at the end of its pattern or by a C break, whatever row the break
// names), which libxmp shows as landing on an earlier position, or on the same one for a song
// of one position. A pattern loop stays on its position and does not count.
bool StatusTracker::IsLoopingMove(const TickFacts& facts) const {
  if (!anyRowPlayed_ || facts.repositioned) {
    return false;
  }
  if (lastRowJumpsBack_ || facts.position < lastPosition_) {
    return true;
  }
  const bool leftPosition = facts.row <= lastRow_ || lastRowBreaks_;
  return facts.position == lastPosition_ && leftPosition && !lastRowLoopsPattern_;
}

void StatusTracker::StartRow(const TickFacts& facts) {
  anyRowPlayed_ = true;
  ++rowsPlayed_;
  lastPosition_ = facts.position;
  lastRow_ = facts.row;
  lastRowJumpsBack_ = false;
  lastRowBreaks_ = false;
  lastRowLoopsPattern_ = false;
  const bool validCell = facts.pattern >= 0 &&
                         facts.pattern < static_cast<int>(module_.patterns.size()) &&
                         facts.row >= 0 && facts.row < kRowsPerPattern;
  for (int c = 0; c < channelCount_; ++c) {
    const PatternEvent event =
        validCell ? module_.patterns[facts.pattern].rows[facts.row][c] : PatternEvent{};
    if (event.command == Letter('B')) {
      // The last jump of the row is the one taken.
      lastRowJumpsBack_ = event.parameter <= facts.position;
    }
    if (event.command == Letter('C')) {
      lastRowBreaks_ = true;
    }
    if (IsSubCommand(event, 0xB) && Low(event.parameter) != 0) {
      lastRowLoopsPattern_ = true;
    }
    ReadRowEvent(channels_[c], event, facts.speed);
  }
}

void StatusTracker::ReadRowEvent(Channel& channel, const PatternEvent& event, int speed) {
  channel.event = event;
  channel.rowFlags = event.mask;
  channel.delayTick = -1;
  channel.cutTick = -1;
  channel.volumeSent = true;  // every row sends each channel's volume out again
  const std::uint8_t parameter = event.parameter;
  if (event.command == kCommandS) {
    channel.command = static_cast<std::uint8_t>(32 + High(parameter));
    channel.infoByte = static_cast<std::uint8_t>(Low(parameter));
  } else {
    channel.command = event.command;
    channel.infoByte = event.command == 0 ? 0 : parameter;
  }

  if (IsSubCommand(event, 0xD) && Low(parameter) != 0) {
    // A delay as long as the row never plays its note.
    channel.delayTick = Low(parameter) < speed ? Low(parameter) : -1;
  } else {
    ApplyNote(channel, event);
  }

  if (SharesMemory(event.command) && parameter != 0) {
    channel.memory = parameter;
  }
  // K and L slide only on the later ticks of a row, never on its first.
  if (event.command == Letter('D')) {
    SlideVolume(channel, 0);
  } else if (event.command == Letter('V')) {
    masterVolume_ = std::min<int>(parameter, 64);
  } else if (event.command == Letter('X')) {
    if (parameter <= 0x80) {
      channel.panning = static_cast<std::int16_t>(parameter - 64);
    } else if (parameter == 0xA4) {
      channel.panning = kSurround;
    }
  } else if (IsSubCommand(event, 0x8)) {
    channel.panning = PanningOfNibble(Low(parameter));
  } else if (IsSubCommand(event, 0xC) && Low(parameter) != 0) {
    channel.cutTick = Low(parameter);
  }
}

void StatusTracker::ApplyNote(Channel& channel, const PatternEvent& event) {
  if (event.instrument != 0) {
    channel.instrument = event.instrument;
    // An empty slot, or a number past the last instrument, leaves the volume as it was.
    if (event.instrument <= instrumentVolumes_.size() &&
        instrumentVolumes_[event.instrument - 1] != kNoDefaultVolume) {
      channel.volume = HeldVolume(instrumentVolumes_[event.instrument - 1]);
    }
    channel.volumeSent = true;
  }
  if (event.note != kEmptyNote) {
    channel.note = event.note;
    // A tone portamento slides towards the note without starting it again.
    const bool tonePortamento = event.command == Letter('G') || event.command == Letter('L');
    if (event.note == kNoteOff) {
      channel.cut = true;
    } else if (!tonePortamento) {
      channel.started = true;
      channel.cut = false;
    }
  }
  if (event.volume != kEmptyVolume) {
    channel.volume = HeldVolume(event.volume);
    channel.volumeSent = true;
  }
}

void StatusTracker::RunTickEffects(Channel& channel, int frame) {
  if (channel.delayTick == frame) {
    ApplyNote(channel, channel.event);
    channel.delayTick = -1;
  }
  if (IsVolumeSlide(channel.event.command)) {
    SlideVolume(channel, frame);
  } else if (channel.event.command == Letter('Q')) {
    Retrigger(channel, frame);
  }
  if (channel.cutTick == frame) {
    channel.volume = 0;
    channel.volumeSent = true;
    channel.cutTick = -1;
    channel.cut = true;
  }
}

// D (and the slide half of K and L), as Scream Tracker 3 plays it:
// - DxF and DFy slide once, on the row's first tick (DFF counts as DxF);
// - D0F and DF0 slide by 15 on every tick, the first one included;
// - otherwise the slide runs on every later tick (and the first as well with fast slides),
//   down when the low nibble is set, even if the high one is too;
// a zero parameter repeats the last one. K and L never run on the first tick, so their fine
// forms do nothing at all.
void StatusTracker::SlideVolume(Channel& channel, int frame) {
  const int up = High(channel.memory);
  const int down = Low(channel.memory);
  const bool fine = (down == 0xF && up != 0) || (up == 0xF && down != 0);
  int change = 0;
  if (channel.event.command != Letter('D')) {
    change = fine || frame == 0 ? 0 : (down != 0 ? -down : up);
  } else if (down == 0xF && up != 0) {
    change = frame == 0 ? up : 0;
  } else if (up == 0xF && down != 0) {
    change = frame == 0 ? -down : 0;
  } else if (frame != 0 || fastSlides_ || down == 0xF || up == 0xF) {
    change = down != 0 ? -down : up;
  }
  if (change == 0) {
    return;
  }
  channel.volume = HeldVolume(channel.volume + change);
  channel.volumeSent = true;
}

void StatusTracker::Retrigger(Channel& channel, int frame) {
  const int interval = Low(channel.memory);
  // A cut note (^^ or SCx) has stopped its voice: there is nothing left to retrigger until
  // the next note.
  if (interval == 0 || frame % interval != 0 || channel.instrument == 0 || channel.cut) {
    return;
  }
  channel.started = true;
  channel.volume = HeldVolume(RetriggerVolume(channel.volume, High(channel.memory)));
  channel.volumeSent = true;
}

// Down one a tick; up to the volume when a note starts; down to the volume when a lower one
// is sent out.
void StatusTracker::MoveMeter(Channel& channel) {
  const int volume = channel.volume;
  channel.meter = std::max(0, channel.meter - 1);
  if (channel.started) {
    channel.meter = volume;
  } else if (channel.volumeSent && channel.meter > volume) {
    channel.meter = volume;
  }
}

TickStatus StatusTracker::Snapshot(const TickFacts& facts, bool newRow) const {
  TickStatus tick;
  PlayerStatus& status = tick.status;
  status.channelCount = static_cast<std::uint16_t>(channelCount_);
  status.newRow = newRow ? 1 : 0;
  status.speed = static_cast<std::uint16_t>(facts.speed);
  status.tempo = static_cast<std::uint16_t>(facts.tempo);
  status.position = static_cast<std::uint16_t>(facts.position);
  status.pattern = static_cast<std::uint16_t>(facts.pattern);
  status.row = static_cast<std::uint16_t>(facts.row);
  status.loopCount = loopCount_;
  for (int c = 0; c < channelCount_; ++c) {
    const Channel& channel = channels_[c];
    ChannelStatus& out = status.channels[c];
    out.rowFlags = channel.rowFlags;
    out.note = channel.note;
    out.instrument = channel.instrument;
    out.volume = static_cast<std::uint8_t>(channel.volume);
    out.command = channel.command;
    out.infoByte = channel.infoByte;
    out.volumeBar = static_cast<std::uint8_t>(channel.meter * masterVolume_ / 64);
    out.commandName = CommandName(channel.command);
    tick.panning[c] = channel.panning;
    tick.noteStarted[c] = channel.started;
  }
  tick.rowsPlayed = rowsPlayed_;
  tick.tick = ticksPlayed_;
  tick.jumpsApplied = jumpsApplied_;
  return tick;
}

}  // namespace orvesta::sound
