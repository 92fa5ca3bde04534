#include "sound/st3/Channel.h"

#include <algorithm>

#include "sound/TickStatus.h"

namespace orvesta::sound::st3 {
namespace {

using s3m::S3mCommand;
constexpr int High(int value) {
  return (value >> 4) & 0x0F;
}
constexpr int Low(int value) {
  return value & 0x0F;
}
// Scream Tracker 3 keeps channel volumes in 0..63: a 64 in the module is taken in as 63.
constexpr int kTopVolume = 63;
constexpr std::int16_t kSurround = 128;
// The target a note cut leaves for a tone portamento: the tracker's 16-bit 65535.
constexpr int kCutTarget = -1;

int Held(int volume) {
  return std::clamp(volume, 0, kTopVolume);
}

// Volume change of a retriggered note, by the high nibble of Q's parameter.
int RetriggerVolume(int volume, int kind) {
  switch (kind) {
    case 0x6:
      return volume * 10 >> 4;
    case 0x7:
      return volume * 8 >> 4;
    case 0xE:
      return volume * 24 >> 4;
    case 0xF:
      return volume * 32 >> 4;
    default:
      break;
  }
  constexpr int kAdded[16] = {0, -1, -2, -4, -8, -16, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0};
  return volume + kAdded[kind & 0x0F];
}

}  // namespace

Channel::Channel(std::uint8_t setting, PeriodLimits limits, std::int16_t shownPanning,
                 int soundPanning, const Behaviours& behaviours)
    : pcm_(setting < 16),
      setting_(setting),
      fm_(setting >= 16 && setting <= 29),
      fmChannel_(setting - 16),
      limits_(limits),
      behaviours_(behaviours),
      soundPanning_(soundPanning) {
  shown_.panning = shownPanning;
}

void Channel::ReadRow(const s3m::PatternEvent& event, bool voiceActive, SongContext& song) {
  event_ = event;
  info_ = event.parameter;
  shown_.rowFlags = event.mask;
  if (event.command == S3mCommand('S')) {
    shown_.command = static_cast<std::uint8_t>(32 + High(event.parameter));
    shown_.infoByte = static_cast<std::uint8_t>(Low(event.parameter));
  } else {
    shown_.command = event.command;
    shown_.infoByte = event.command == 0 ? 0 : event.parameter;
  }
  volumeSent_ = true;  // every row sends each channel's volume out again
  if (fmJumpToTarget_) {
    fmJumpToTarget_ = false;
    if (event.note == s3m::kEmptyNote || event.note == s3m::kNoteOff) {
      basePeriod_ = targetPeriod_;
      SetPeriod(targetPeriod_);
    }
  }
  if (event.mask == 0) {
    return;
  }
  used_ = true;
  // A note delayed by SDx waits for its tick.
  if (event.command == S3mCommand('S') && High(event.parameter) == 0xD) {
    return;
  }
  PlayNote(song, voiceActive);
}

void Channel::PlayNote(SongContext& song, bool voiceActive) {
  const s3m::PatternEvent& event = event_;
  // What the status shows follows the pattern whether or not anything is heard.
  if (event.instrument != 0) shown_.instrument = event.instrument;
  if (event.note != s3m::kEmptyNote) {
    shown_.note = event.note;
  }
  if (!pcm_ && !fm_) {
    return;
  }
  const s3m::Module& module = song.module;
  const int number = event.instrument <= 99 ? event.instrument : 0;
  bool emptyInstrument = false;
  if (number > 0) {
    offset_ = 0;
    instrument_ = number;
    if (number <= static_cast<int>(module.instruments.size())) {
      const s3m::InstrumentInfo& info = module.instruments[static_cast<std::size_t>(number - 1)];
      if (fm_) {
        // An AdLib melody channel plays AdLib melody instruments only, a drum channel its own
        // drum's (bass drum 3 on the first, ... hi-hat 7 on the fifth).
        const int type = fmChannel_ < opl::kMelodicChannels ? 2 : fmChannel_ - 6;
        if (info.type == type) {
          c2spd_ = static_cast<int>(info.c2spd & 0xFFFF);
          baseVolume_ = Held(info.volume);
          SetVolume(baseVolume_);
          nextPatch_ = &info.adlib;
        } else if (info.type == 0) {
          emptyInstrument = true;
        } else {
          instrument_ = 0;
        }
      } else if (info.type == 1) {
        c2spd_ = static_cast<int>(std::min<std::uint32_t>(info.c2spd, 0xFFFF));
        baseVolume_ = Held(info.volume);
        SetVolume(baseVolume_);
        nextSample_ = static_cast<std::size_t>(number - 1) < song.samples.size()
                          ? &song.samples[static_cast<std::size_t>(number - 1)]
                          : nullptr;
      } else if (info.type != 0) {
        instrument_ = 0;  // an AdLib instrument sounds nowhere here
      } else {
        emptyInstrument = true;
      }
    } else {
      emptyInstrument = true;
    }
  }
  if (instrument_ == 0) {
    return;
  }
  if (behaviours_.offsetOnlyOnItsRow && number == 0) offset_ = 0;
  if (event.command == S3mCommand('O')) {
    if (event.parameter == 0) {
      offset_ = offsetMemory_;
    } else {
      offset_ = offsetMemory_ = static_cast<std::uint32_t>(event.parameter) << 8;
    }
  }
  if (event.note == s3m::kNoteOff && fm_) {
    // The FM note is released, not cut: its envelope dies away, and its volume still follows
    // the commands.
    fmKeyOn_ = false;
    keyedOff_ = true;
    targetPeriod_ = kCutTarget;
  } else if (event.note == s3m::kNoteOff) {
    period_ = 0;
    SetPeriod(0);
    SetVolume(0);
    stop_ = true;
    cut_ = true;
    keyedOff_ = true;
    targetPeriod_ = kCutTarget;
  } else if (event.note != s3m::kEmptyNote) {
    const bool portamento = event.command == S3mCommand('G') || event.command == S3mCommand('L');
    // A tone portamento slides the sound that plays; with an instrument number on a channel
    // that plays nothing (its sample has run out or was cut, or it never played), the sample
    // starts and the slide goes on.
    if (fm_) {
      if (!portamento || (number > 0 && !fmPlaying_)) {
        TriggerFm(emptyInstrument ? nullptr : nextPatch_);
      } else {
        fmJumpToTarget_ = true;
      }
    } else if (!portamento || (number > 0 && !voiceActive)) {
      Trigger(emptyInstrument ? nullptr : nextSample_, offset_);
    }
    note_ = event.note;
    const int period = NotePitch(event.note);
    if (basePeriod_ == 0 || !portamento) {
      SetPeriod(period);
      vibratoPosition_ = 0;
      basePeriod_ = period;
    }
    targetPeriod_ = period;
  }
  if (behaviours_.volumeColumnPanning && event.volume >= 128 && event.volume <= 192) {
    // 128 full left .. 192 full right.
    soundPanning_ = (event.volume - 128) * 2 - 64;
    shown_.panning = static_cast<std::int16_t>(soundPanning_);
  } else if (event.volume != s3m::kEmptyVolume) {
    baseVolume_ = Held(event.volume);
    SetVolume(baseVolume_);
  }
}

// Starts the sample from the offset. Past the end of a sample without a loop there is nothing
// to play; past a loop's end the position wraps into the loop.
void Channel::Trigger(const mix::Sample* sample, std::uint32_t offset) {
  RestartTremor();
  keyedOff_ = false;
  cut_ = false;
  programVolume_ = 64;
  if (sample == nullptr || sample->length == 0) {
    voiceSample_ = nullptr;
    stop_ = true;
    cut_ = true;
    return;
  }
  if (sample->looped && offset >= sample->loopEnd) {
    offset =
        sample->loopBegin + (offset - sample->loopBegin) % (sample->loopEnd - sample->loopBegin);
  } else if (!sample->looped && offset >= sample->length) {
    // Nothing plays; a Q after it starts the sample again from its beginning, as the
    // tracker's own recording in OffsetPastSampleEnd.s3m and both libopenmpt versions play it.
    voiceSample_ = sample;
    stop_ = true;
    return;
  }
  voiceSample_ = sample;
  trigger_ = true;
  stop_ = false;
  triggerOffset_ = offset;
  shown_.started = true;
}

// An FM note starts: the instrument's registers are loaded and the key pressed afresh. Without
// an instrument nothing plays.
void Channel::TriggerFm(const opl::Patch* patch) {
  keyedOff_ = false;
  cut_ = false;
  programVolume_ = 64;
  if (patch == nullptr) {
    fmKeyOn_ = false;
    fmPlaying_ = false;
    return;
  }
  fmPatch_ = patch;
  fmTrigger_ = true;
  fmKeyOn_ = true;
  fmPlaying_ = true;
  shown_.started = true;
}

// Setting the pitch starts a voice that SCx stopped again. With the Amiga limits the
// channel's own periods are held to the Amiga's range too, not only what is heard.
void Channel::SetPeriod(int period) {
  frozen_ = false;
  if (limits_.amiga && !behaviours_.pitchInHertz) {
    basePeriod_ = std::clamp(basePeriod_, limits_.lowest, limits_.highest);
    if (period != 0) period = std::clamp(period, limits_.lowest, limits_.highest);
  }
  period_ = period;
}

int Channel::NotePitch(std::uint8_t note) const {
  return behaviours_.pitchInHertz ? NoteHertz(note, c2spd_) : NotePeriod(note, c2spd_);
}

void Channel::SetVolume(int volume) {
  volume_ = Held(volume);
  volumeSent_ = true;
}

std::uint8_t& Channel::Memory() {
  if (!behaviours_.separateMemories) return memory_;
  switch (event_.command) {
    case S3mCommand('D'):
    case S3mCommand('K'):
    case S3mCommand('L'):
      return memories_[0];
    case S3mCommand('E'):
    case S3mCommand('F'):
      return memories_[1];
    case S3mCommand('I'):
      return memories_[2];
    case S3mCommand('J'):
      return memories_[3];
    case S3mCommand('Q'):
      return memories_[4];
    case S3mCommand('R'):
      return memories_[5];
    case S3mCommand('S'):
      return memories_[6];
    default:
      return memory_;
  }
}

void Channel::UseMemory() {
  if (info_ == 0) info_ = Memory();
}

// H and U keep their own memory, shared between them, nibble by nibble: a zero speed or depth
// is the last one given (U1F then H00 vibrates as H1F, H80 after H88 as H88).
void Channel::UseVibratoMemory() {
  int speed = High(info_);
  int depth = Low(info_);
  if (speed == 0) speed = High(vibratoMemory_);
  if (depth == 0) depth = Low(vibratoMemory_);
  info_ = static_cast<std::uint8_t>(speed << 4 | depth);
  vibratoMemory_ = info_;
}

void Channel::RunTick(SongContext& song, bool voiceActive) {
  voiceActive_ = voiceActive;
  if (!used_) {
    return;
  }
  if (song.flow.TickInRow() == 0) {
    FirstTickCommands(song);
  } else if (event_.command != 0) {
    LaterTickCommands(song);
  }
}

void Channel::FirstTickCommands(SongContext& song) {
  if (info_ != 0) Memory() = info_;
  const std::uint8_t command = event_.command;
  // A row without a command, or with D, ends what vibrato and arpeggio did to the pitch.
  if (command == 0 || command == S3mCommand('D')) {
    if (!behaviours_.itRetrigger) retriggerCount_ = 0;
    if (period_ != basePeriod_) SetPeriod(basePeriod_);
  } else {
    if (command != S3mCommand('I')) {
      RestartTremor();
    }
    if (command != S3mCommand('H') && command != S3mCommand('U') && command != S3mCommand('K') &&
        command != S3mCommand('R')) {
      vibratoPosition_ |= 0x80;
    }
  }
  switch (command) {
    case S3mCommand('A'):
      song.flow.SetSpeed(info_);
      break;
    case S3mCommand('B'):
      song.flow.JumpToOrder(info_);
      break;
    case S3mCommand('C'):
      song.flow.BreakToRow(info_);
      break;
    case S3mCommand('D'):
      SlideVolume(song, 0);
      break;
    case S3mCommand('K'):
    case S3mCommand('L'):
      if (behaviours_.combinedSlidesOnFirstTick) SlideVolume(song, 0);
      break;
    case S3mCommand('E'):
      SlidePitch(0, +1);
      break;
    case S3mCommand('F'):
      SlidePitch(0, -1);
      break;
    case S3mCommand('I'):
      Tremor();
      break;
    case S3mCommand('J'):
      Arpeggio(0);
      break;
    case S3mCommand('Q'):
      Retrigger(0);
      break;
    case S3mCommand('S'):
      SpecialFirstTick(song);
      break;
    case S3mCommand('T'):
      song.flow.SetTempo(info_);
      break;
    case S3mCommand('V'):
      // From the row's first tick, as libopenmpt and xmp apply it and as the volume meters
      // show it (Scream Tracker 3's own replayer sets it on the second tick, and at speed 1
      // never).
      if (info_ <= 64) song.globalVolume = info_;
      break;
    case S3mCommand('W'):
      if (behaviours_.globalVolumeSlide) SlideGlobalVolume(song, 0);
      break;
    case S3mCommand('X'):
      // Not Scream Tracker 3's own, but other trackers write it: 0..0x80 across, A4 surround.
      if (info_ <= 0x80) {
        soundPanning_ = info_ - 64;
        shown_.panning = static_cast<std::int16_t>(info_ - 64);
      } else if (info_ == 0xA4) {
        soundPanning_ = kSurround;
        shown_.panning = kSurround;
      }
      break;
    default:
      break;
  }
}

void Channel::SpecialFirstTick(SongContext& song) {
  UseMemory();
  const int x = Low(info_);
  switch (High(info_)) {
    case 0x1:
      glissando_ = x != 0;
      break;
    case 0x2:
      // The C2 speed changes for the note sounding, which plays again from its own period at
      // the new speed, and for what follows (slides, arpeggios, notes without an instrument),
      // as libopenmpt plays it. (Scream Tracker 3.21's replayer leaves the sounding pitch
      // alone, a fault its port notes; xmp applies it to the row's note only.)
      c2spd_ = FinetuneSpeed(x);
      if (basePeriod_ != 0 && note_ < s3m::kNoteOff) {
        basePeriod_ = NotePitch(note_);
        SetPeriod(basePeriod_);
      }
      break;
    case 0x3:
      waveforms_ = static_cast<std::uint8_t>((waveforms_ & 0xF0) | ((x << 1) & 0x0F));
      break;
    case 0x4:
      waveforms_ = static_cast<std::uint8_t>(((x << 5) & 0xF0) | (waveforms_ & 0x0F));
      break;
    case 0x6:
      // Not Scream Tracker 3's: only the trackers after it lengthen the row.
      if (song.behaviours.tickDelays) song.flow.TickDelay(x);
      break;
    case 0x8:
      soundPanning_ = PanningOfNibble(x);
      shown_.panning = PanningOfNibble(x);
      break;
    case 0xB:
      song.flow.PatternLoop(x);
      break;
    case 0xC:
      cutCount_ = x;
      break;
    case 0xD:
      delayCount_ = x;
      break;
    case 0xE:
      song.flow.PatternDelay(x, setting_);
      break;
    default:
      break;
  }
}

void Channel::LaterTickCommands(SongContext& song) {
  const int tick = song.flow.TickInRow();
  switch (event_.command) {
    case S3mCommand('D'):
      SlideVolume(song, tick);
      break;
    case S3mCommand('E'):
      SlidePitch(tick, +1);
      break;
    case S3mCommand('F'):
      SlidePitch(tick, -1);
      break;
    case S3mCommand('G'):
      TonePortamento(false);
      break;
    case S3mCommand('H'):
      UseVibratoMemory();
      Vibrato(song, info_, song.behaviours.oldVibrato ? 4 : 5);
      break;
    case S3mCommand('I'):
      Tremor();
      break;
    case S3mCommand('J'):
      Arpeggio(tick);
      break;
    case S3mCommand('K'):
      SlideVolume(song, tick);
      Vibrato(song, vibratoMemory_, song.behaviours.oldVibrato ? 4 : 5);
      break;
    case S3mCommand('L'):
      SlideVolume(song, tick);
      TonePortamento(true);
      break;
    case S3mCommand('Q'):
      Retrigger(tick);
      break;
    case S3mCommand('R'):
      Tremolo(song);
      break;
    case S3mCommand('S'):
      UseMemory();
      if (High(info_) == 0xC && cutCount_ > 0 && --cutCount_ == 0) {
        // The voice stops where it is, and the channel's volume goes to 0 as libopenmpt sets
        // it, so the status shows the channel silent; an FM note is released at no volume.
        // (Scream Tracker 3.21's replayer only sets the voice's rate to 0 and keeps the
        // volume: a pitch command before the next note would bring the sound back there, and
        // here stays silent.)
        frozen_ = !fm_;
        if (fm_) fmKeyOn_ = false;
        SetVolume(0);
      } else if (High(info_) == 0xD && delayCount_ > 0 && --delayCount_ == 0) {
        PlayNote(song, true);
      }
      break;
    case S3mCommand('U'):
      UseVibratoMemory();
      Vibrato(song, info_, song.behaviours.oldVibrato ? 6 : 7);
      break;
    case S3mCommand('W'):
      if (behaviours_.globalVolumeSlide) SlideGlobalVolume(song, tick);
      break;
    default:
      break;
  }
}

// D, and the slide of K and L (which run on the later ticks only, so their fine forms change
// nothing): DxF and DFy slide once on the first tick, D0F and DF0 by 15 on every tick; other
// slides run on the later ticks (and the first too with fast slides), down when the low
// nibble is set.
void Channel::SlideVolume(const SongContext& song, int tick) {
  UseMemory();
  const int up = High(info_);
  const int down = Low(info_);
  int volume = volume_;
  if (down == 0xF) {
    if (up == 0) {
      volume -= down;
    } else if (tick == 0) {
      volume += up;
    }
  } else if (up == 0xF) {
    if (down == 0) {
      volume += up;
    } else if (tick == 0) {
      volume -= down;
    }
  } else if (song.behaviours.fastVolumeSlides || tick > 0) {
    volume += down == 0 ? up : -down;
  } else {
    return;
  }
  SetVolume(volume);
}

// W, as D slides a channel's volume: WxF and WFy once on the first tick, others on the later
// ticks, with one memory for the whole song.
void Channel::SlideGlobalVolume(SongContext& song, int tick) {
  int info = event_.parameter;
  if (info == 0) {
    info = song.globalSlideMemory;
  } else {
    song.globalSlideMemory = static_cast<std::uint8_t>(info);
  }
  const int up = High(info);
  const int down = Low(info);
  int slide = 0;
  if (down == 0xF && up != 0) {
    slide = tick == 0 ? up : 0;
  } else if (up == 0xF && down != 0) {
    slide = tick == 0 ? -down : 0;
  } else if (tick > 0) {
    slide = up != 0 ? up : -down;
  }
  song.globalVolume = std::clamp(song.globalVolume + slide, 0, 64);
}

// E (direction +1, down in pitch) and F (-1): EFx and EEx slide once on the first tick, by
// four units or one; Exx slides by four units a later tick.
void Channel::SlidePitch(int tick, int direction) {
  if (basePeriod_ == 0) {
    return;
  }
  UseMemory();
  int amount = 0;
  if (tick > 0) {
    if (info_ >= 0xE0) return;
    amount = info_ << 2;
  } else {
    if (info_ <= 0xE0) return;
    amount = info_ <= 0xF0 ? Low(info_) : Low(info_) << 2;
  }
  const int from = behaviours_.pitchSlidesFromTheNote ? basePeriod_ : period_;
  int period = 0;
  if (behaviours_.pitchInHertz) {
    period = HertzMovedBy(from, direction * amount);
  } else {
    period = from + direction * amount;
    period = direction > 0 ? std::min(period, 32767) : std::max(period, 0);
  }
  basePeriod_ = period;
  SetPeriod(period);
}

void Channel::TonePortamento(bool fromL) {
  if (fm_ && event_.note != s3m::kEmptyNote && event_.note != s3m::kNoteOff) {
    return;  // it goes to the target on the next row instead
  }
  int speed = portamentoMemory_;
  if (!fromL) {
    if (basePeriod_ == 0) {
      if (targetPeriod_ == 0) return;
      basePeriod_ = targetPeriod_;
      period_ = targetPeriod_;
    }
    if (info_ == 0) {
      info_ = portamentoMemory_;
    } else {
      portamentoMemory_ = info_;
    }
    speed = info_;
  }
  if (basePeriod_ == targetPeriod_) {
    return;
  }
  if (behaviours_.pitchInHertz) {
    // A lower frequency than the target's slides up to it.
    if (basePeriod_ < targetPeriod_) {
      basePeriod_ = std::min(HertzMovedBy(basePeriod_, -(speed << 2)), targetPeriod_);
      if (basePeriod_ == 0) basePeriod_ = targetPeriod_;
    } else {
      basePeriod_ = std::max(HertzMovedBy(basePeriod_, speed << 2), targetPeriod_);
    }
    SetPeriod(basePeriod_);
    return;
  }
  if (basePeriod_ < targetPeriod_) {
    basePeriod_ = std::min(basePeriod_ + (speed << 2), targetPeriod_);
  } else {
    basePeriod_ = std::max(basePeriod_ - (speed << 2), targetPeriod_);
  }
  SetPeriod(glissando_ ? NearestSemitonePeriod(basePeriod_, c2spd_) : basePeriod_);
}

// The waveform's value where the shared vibrato and tremolo position stands. A position with
// bit 7 set (another command came between) starts the waveform over, unless its type (4..7)
// says to keep going; the random waveform jumps on by the song's random number.
int Channel::Modulation(const SongContext& song, int type, int& position) const {
  position = vibratoPosition_;
  if (type >= 4) {
    position &= 0x7F;
  } else if ((position & 0x80) != 0) {
    position = 0;
  }
  const auto waveform = static_cast<Waveform>(type & 3);
  const int value = WaveformValue(waveform, position >> 1);
  if (waveform == Waveform::kRandom) position += song.flow.Random().Value() & 0x1E;
  return value;
}

// H (shift 5), U (7, a quarter as deep) and the vibrato of K; Scream Tracker 2's vibrato flag
// doubles the depth.
void Channel::Vibrato(const SongContext& song, int info, int shift) {
  if (basePeriod_ == 0) {
    return;
  }
  int position = 0;
  const int value = Modulation(song, (waveforms_ & 0x0E) >> 1, position);
  const int delta = static_cast<std::int16_t>(value * Low(info)) >> shift;
  SetPeriod(behaviours_.pitchInHertz ? HertzMovedBy(basePeriod_, delta) : basePeriod_ + delta);
  vibratoPosition_ = (position + (High(info) << 1)) & 126;
}

void Channel::Tremolo(const SongContext& song) {
  UseMemory();
  std::uint8_t& memory = Memory();
  if (High(info_) == 0) info_ = static_cast<std::uint8_t>((memory & 0xF0) | Low(info_));
  // Trackers with a memory for each command keep the depth as they keep the speed.
  if (behaviours_.separateMemories && Low(info_) == 0) {
    info_ = static_cast<std::uint8_t>((info_ & 0xF0) | Low(memory));
  }
  memory = info_;
  if (baseVolume_ <= 0) {
    return;
  }
  int position = 0;
  const int value = Modulation(song, waveforms_ >> 5, position);
  SetVolume(baseVolume_ + static_cast<std::int8_t>((value * Low(info_)) >> 7));
  vibratoPosition_ = (position + ((info_ & 0xF0) >> 3)) & 126;
}

// The next I starts with its on phase: after a new note or another command, as the replayer
// port plays a channel's first tremor and libopenmpt every note's.
void Channel::RestartTremor() {
  tremorCount_ = 0;
  tremorOn_ = false;
}

// I: on for x + 1 ticks, off for y + 1, counting on across rows while I goes on.
void Channel::Tremor() {
  UseMemory();
  if (tremorCount_ > 0) {
    --tremorCount_;
    return;
  }
  if (tremorOn_) {
    tremorOn_ = false;
    SetVolume(0);
    tremorCount_ = Low(info_);
  } else {
    tremorOn_ = true;
    SetVolume(baseVolume_);
    tremorCount_ = High(info_);
  }
}

void Channel::Arpeggio(int tick) {
  UseMemory();
  const int step = tick % 3;
  const int semitones = step == 1 ? High(info_) : step == 2 ? Low(info_) : 0;
  SetPeriod(NotePitch(TransposedNote(note_, semitones)));
}

// Q: every y ticks the sample starts again from its beginning (a cut note stays cut), with
// the volume changed by x. An interval of 0 (Q00 with nothing in the memory, or Q10) is every
// tick, as libopenmpt and xmp play it; Scream Tracker 3.21's replayer never retriggers then.
void Channel::Retrigger(int tick) {
  UseMemory();
  const int interval = Low(info_);
  if (behaviours_.itRetrigger) {
    // Impulse Tracker counts down from the interval, set afresh by a note on the row's first
    // tick, and fires when the count runs out (at once when it stands at 0, and every tick
    // with an interval of 0).
    if (tick == 0 && event_.note != s3m::kEmptyNote) {
      retriggerCount_ = interval;
      return;
    }
    if (retriggerCount_ != 0 && --retriggerCount_ != 0) return;
    retriggerCount_ = interval;
    RetriggerNow();
    return;
  }
  if (std::max(interval, 1) > retriggerCount_) {
    ++retriggerCount_;
    return;
  }
  retriggerCount_ = 0;
  RetriggerNow();
  ++retriggerCount_;
}

void Channel::RetriggerNow() {
  // A sample that has run out before its retrigger stays silent, its volume as it was.
  if (behaviours_.shortSampleNoRetrigger && !voiceActive_ && !fm_) return;
  // An FM note is not struck again: only the volume changes.
  if (!fm_ && !cut_ && voiceSample_ != nullptr) {
    voiceSample_ = nextSample_ != nullptr ? nextSample_ : voiceSample_;
    trigger_ = true;
    stop_ = false;
    triggerOffset_ = 0;
    shown_.started = !frozen_;
    if (shown_.started) programVolume_ = 64;
  }
  SetVolume(RetriggerVolume(volume_, High(info_)));
}

mix::VoiceControl Channel::Voice(const SongContext& song) {
  mix::VoiceControl control;
  control.sample = voiceSample_;
  control.trigger = trigger_;
  control.offset = triggerOffset_;
  // A vibrato that takes the period below zero (a note already near the top of the range)
  // ends the sample, as a frequency too high to play does: the tick plays out at the highest
  // pitch, and from the next one there is silence until a note starts the sample again.
  const bool ending = endingPastTop_ && !trigger_;
  endingPastTop_ = period_ < 0 && !ending;
  control.stop = (stop_ || ending) && !trigger_;
  control.panning = soundPanning_;
  trigger_ = false;
  stop_ = false;
  if (ending) {
    control.frequency = 0.0;
    control.volume = 0;
    return control;
  }
  // The output period is held to the limits; a period of 0 (or a stopped voice) is silence.
  int period = period_ < 0 ? song.limits.lowest : period_ & 0xFFFF;
  if (period > song.limits.highest) period = song.limits.highest;
  const bool silent = period == 0 || frozen_ || cut_;
  if (period != 0 && period < song.limits.lowest) period = song.limits.lowest;
  if (silent) {
    control.frequency = 0.0;
    control.volume = 0;
    return control;
  }
  control.frequency = behaviours_.pitchInHertz ? period_ : PeriodFrequency(period);
  control.volume =
      volume_ * (song.globalVolume / 64.0) * (song.masterVolume / 64.0) * (programVolume_ / 64.0);
  return control;
}

// An AdLib note's pitch as the reference players tune it: a C2 speed of 8363 plays middle C,
// 261.625 Hz. A released note keeps the pitch it had.
opl::FmControl Channel::Fm(const SongContext& song) {
  opl::FmControl control;
  if (!fm_ || fmPatch_ == nullptr) return control;
  control.patch = fmPatch_;
  control.trigger = fmTrigger_;
  control.keyOn = fmKeyOn_;
  fmTrigger_ = false;
  // The rate a sample would play at, from the period (or kept in Hz, by the later trackers'
  // rules).
  double rate = 0.0;
  if (behaviours_.pitchInHertz) {
    rate = period_ > 0 ? period_ : 0.0;
  } else {
    int period = period_ & 0xFFFF;
    if (period > song.limits.highest) period = song.limits.highest;
    if (period != 0 && period < song.limits.lowest) period = song.limits.lowest;
    rate = period > 0 ? PeriodFrequency(period) : 0.0;
  }
  if (!keyedOff_) {
    constexpr double kMiddleC = 261.625;
    control.frequency = rate * kMiddleC / kMiddleCSpeed;
  }
  // The chip's 0..63, where the channel's full volume (held as 63) is 63.
  int level = volume_ >= 63 ? 63 : (volume_ * 63 + 32) / 64;
  level = level * song.globalVolume / 64 * song.masterVolume / 64;
  // The program silences a released channel as it silences a cut sample; an FM note's
  // release still sounds, as a listener hears it in the reference players.
  if (!keyedOff_) level = level * programVolume_ / 64;
  control.level = level;
  // As an OPL3 pans, and as the reference players pan AdLib channels in every file.
  if (soundPanning_ != kSurround) control.panning = soundPanning_;
  return control;
}

bool Channel::Sounding(bool voiceActive) const {
  if (fm_) return fmPlaying_ && fmKeyOn_ && volume_ > 0;
  return voiceActive && !cut_ && !frozen_ && period_ != 0 && volume_ > 0;
}

// Down one a tick; up to the volume when a note starts; down to the volume when a lower one
// is sent out (while a key-off holds the channel, only the fall goes on).
void Channel::UpdateMeter() {
  shown_.volume = volume_;
  shown_.meter = std::max(0, shown_.meter - 1);
  if (shown_.started) {
    shown_.meter = volume_;
  } else if (volumeSent_ && !keyedOff_ && shown_.meter > volume_) {
    shown_.meter = volume_;
  }
}

void Channel::EndTick() {
  volumeSent_ = false;
  shown_.started = false;
}

}  // namespace orvesta::sound::st3
