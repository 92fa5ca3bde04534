// One playback: the song loaded and started on the player screen, then passes until it ends by
// itself, by a fade-out or at once, and the sound system closed again.

#include <algorithm>

#include "display/ChannelRow.h"
#include "display/Clocks.h"
#include "display/CommentPanel.h"
#include "display/InfoPanel.h"
#include "display/MusicCredit.h"
#include "driver/Program.h"
#include "screen/CrunchedScreen.h"
#include "sound/OutputFormat.h"

namespace orvesta::driver {
namespace {

constexpr std::string_view kLoadingMessage = "Please Wait While Loading The Music...";
constexpr std::uint8_t kSpace = ' ';

// Resting at most half a tick between passes means every tick the listener hears is seen by a
// pass, so a one-tick full-volume strike is never missed: the bound for when the sound system
// cannot say when its next tick is heard.
std::uint64_t HalfATick(std::uint16_t tempo) {
  return sound::TickMicroseconds(tempo) / 2;
}

bool PanelAlike(const sound::PlayerStatus& later, const sound::PlayerStatus& shown) {
  return later.position == shown.position && later.pattern == shown.pattern &&
         later.row == shown.row && later.speed == shown.speed && later.tempo == shown.tempo;
}

// Whether a pass reading `later` would leave the page, the flash and the ending as one reading
// `shown` did: the fields the channel rows, the panel and the ending read, the volume bar by
// its lit cells. Channels past the table count too, for their flash and key-off tests.
bool PassesAlike(const sound::PlayerStatus& later, const sound::PlayerStatus& shown) {
  if (later.channelCount != shown.channelCount || later.loopCount != shown.loopCount ||
      !PanelAlike(later, shown)) {
    return false;
  }
  const int channels = std::min<int>(later.channelCount, sound::kMaxChannels);
  for (int c = 0; c < channels; ++c) {
    const sound::ChannelStatus& a = later.channels[c];
    const sound::ChannelStatus& b = shown.channels[c];
    // A full bar is the only volume that lights all 32 cells, so a strike is a change too.
    if (a.note != b.note || a.instrument != b.instrument || a.volume != b.volume ||
        a.commandName != b.commandName ||
        display::LitBarCells(a.volumeBar) != display::LitBarCells(b.volumeBar)) {
      return false;
    }
  }
  return true;
}

// Every pass of a fade steps the volume, and every pass that sees a strike flashes: then no
// tick may go without its pass. The panel is drawn after the rest, with the status read before
// it: while it still shows an older one, the next tick's pass brings it up to date.
bool EveryTickCounts(const PlaybackState& playback) {
  if (playback.fadeRequested || !PanelAlike(playback.status, playback.panelStatus)) return true;
  const int channels = std::min<int>(playback.status.channelCount, sound::kMaxChannels);
  for (int c = 0; c < channels; ++c) {
    if (LightsFlash(playback.flash, playback.status.channels[c])) return true;
  }
  return false;
}

// While it is in place, the key polls of the passes wake up when the listener hears the next
// tick that brings something new to the screen, or when the clocks turn a second, so the pass
// after the rest shows it. A tick that repeats the status shown would draw the same page, so it
// is rested through.
class PassPacing {
 public:
  PassPacing(screen::TextLayer& text, const sound::SoundSystem& sound,
             const PlaybackState& playback)
      : text_(text) {
    text_.SetWakeUpSource([&sound, &playback, &clock = text.ClockSource()] {
      const bool everyTick = EveryTickCounts(playback);
      const std::uint64_t tick = (everyTick ? sound.MicrosecondsUntilNextTickHeard()
                                            : sound.MicrosecondsUntilChangeHeard(&PassesAlike))
                                     .value_or(HalfATick(playback.status.tempo));
      const std::optional<std::uint64_t> following =
          everyTick ? sound.MicrosecondsUntilTickAfterNextHeard()
                    : sound.MicrosecondsUntilTickAfterChangeHeard(&PassesAlike);
      const std::uint64_t second = clock.MicrosecondsUntilNextSecond();
      if (second < tick) return screen::TextLayer::WakeUp{.next = second, .following = tick};
      return screen::TextLayer::WakeUp{.next = tick, .following = following};
    });
  }
  ~PassPacing() { text_.SetWakeUpSource({}); }
  PassPacing(const PassPacing&) = delete;
  PassPacing& operator=(const PassPacing&) = delete;

 private:
  screen::TextLayer& text_;
};

}  // namespace

void Program::PlaySong(const PlaybackSong& song) {
  // An Esc that cut the start-up fade short must not stop the first song picked.
  abortRequested_ = false;
  StartPlayback(song);
  const SongLimits limits{.commentLineCount = static_cast<int>(song.commentLines.size()),
                          .songLength = playback_.module->songLength};
  {
    const PassPacing pacing(text_, sound_, playback_);
    do {
      RunPlaybackPass(song, limits);
    } while (!PlaybackOver(playback_));
  }
  // The Esc that ended the song must not also leave the menu.
  lastKey_ = kSpace;
  playback_.fadeRequested = false;
  abortRequested_ = false;
}

void Program::StartPlayback(const PlaybackSong& song) {
  playback_ = PlaybackState{};
  CheckSound(sound_.SoundInit());
  soundStarted_ = true;
  playback_.loadName = song.fileName;
  text_.HideCursor();
  text_.ZeroTextMemory();
  // Still the 80x25 screen: the message stands while the song loads. Everything the playback
  // writes from here on is on black.
  text_.SetTextColour(display::kWhite);
  text_.SetTextBackground(display::kBlack);
  text_.SetCursor(1, 1);
  text_.WriteText(kLoadingMessage);
  // A frame shows what text memory held when its retrace began. The first wait returns at once
  // inside a retrace that may have been shown already; the second brings the message to the
  // screen before the load, which may take a while on a slow disk.
  text_.WaitRetrace();
  text_.WaitRetrace();
  display::BuildNoteNames(noteNames_);
  if (song.module) {
    // Read at the check: these bytes made the texts shown, so these bytes play. Each song of
    // a list plays once, so the module is handed over rather than copied.
    CheckSound(sound_.LoadModule(std::move(*song.module), playback_.module));
  } else {
    CheckSound(sound_.LoadModule(song.file, playback_.module));
  }

  const sound::s3m::Module& module = *playback_.module;
  // Decided once, as the song starts: a display that shrinks while it plays shows what it
  // shows of any page too tall for it, and the next song is laid out for the new size.
  playback_.tableRows = display::ChannelTableRows(
      std::min<int>(module.channelCount, sound::kMaxChannels), text_.Front().RowsShowable());
  const int lowerBy = playback_.RowsAdded();
  text_.ZeroTextMemory();
  if (lowerBy > 0) {
    text_.SetTextMode8x8(display::kPlayerScreenRows + lowerBy);
  } else {
    text_.SetTextMode50();
  }
  text_.HideCursor();
  screen::PaintCrunchedScreen(vga_, screen::PlayerScreen);
  display::GrowChannelTable(vga_, playback_.tableRows);
  if (!song.creditsTheDisksComposers) {
    display::ClearMusicCredit(text_, lowerBy);
    display::ReplaceComposerBanner(
        text_, std::string_view(module.songName.data(), module.songName.size()), lowerBy);
  }
  display::DrawCommentLines(text_, song.commentLines, playback_.commentOffset, lowerBy);
  display::DrawSongFacts(
      text_,
      {.songName = std::string_view(module.songName.data(), module.songName.size()),
       .songLength = module.songLength,
       .patternCount = module.patternCount,
       .samplesUsed = display::CountSamplesUsed(module.instrumentUsed, module.instrumentCount),
       .composer = song.composer,
       .fileName = playback_.loadName},
      lowerBy);
  display::StartClocks(text_, playback_.clocks, text_.ClockSource().Now(), lowerBy);
  // A song of more channels than the table has rows says so from the start.
  if (module.channelCount > playback_.tableRows) {
    display::DrawChannelGroup(text_, 0, module.channelCount);
  }
  CheckSound(sound_.PlayModule(module, 0));
}

void Program::RunPlaybackPass(const PlaybackSong& song, const SongLimits& limits) {
  // The per-pass operations' errors are ignored: the pass goes on with what it has.
  sound_.GetPlayerStatus(playback_.status);
  DrawChannels(song);
  if (text_.KeyAvailable()) {
    lastKey_ = text_.ReadKeyChar();
    HandlePlaybackKeyPress(song, limits);
  }
  const sound::PlayerStatus& status = playback_.status;
  const BassDrumFlash& flash = playback_.flash;
  display::DrawPanelValues(text_,
                           {.position = status.position,
                            .pattern = status.pattern,
                            .row = status.row,
                            .speed = status.speed,
                            .tempo = status.tempo,
                            .flashRed = flash.flashRed,
                            .flashGreen = flash.flashGreen,
                            .flashBlue = flash.flashBlue},
                           playback_.RowsAdded());
  playback_.panelStatus = status;
  display::DrawDate(text_, text_.ClockSource().Today(), playback_.RowsAdded());
  display::UpdateClocks(text_, playback_.clocks, text_.ClockSource().Now(), playback_.RowsAdded());
  RunEndingStep();
  display::DrawMasterVolume(text_, playback_.masterVolume, playback_.RowsAdded());
}

void Program::DrawChannels(const PlaybackSong& song) {
  const sound::PlayerStatus& status = playback_.status;
  const int channelCount = std::min<int>(status.channelCount, sound::kMaxChannels);
  for (int i = 0; i < channelCount; ++i) {
    const sound::ChannelStatus& channel = status.channels[static_cast<std::size_t>(i)];
    // The silencing of a keyed-off channel, every pass the status shows the key-off. Our
    // player has already cut the sound and set the channel's volume to 0 with the key-off, so
    // the call changes nothing heard or shown (PlayerAudioTest's
    // SilencingKeyedOffChannelsChangesNothing); it is kept as the sound system's contract,
    // for a device that holds its own channel volumes.
    if (channel.note == sound::kKeyOffNote) sound_.SetChannelVolume(i, 0);
    FlashTest(text_, playback_.flash, channel);
    // Only the group of channels the table shows is drawn; the others' rows would overwrite
    // its frame and the information panel.
    if (i < playback_.firstChannelShown || i >= playback_.firstChannelShown + playback_.tableRows) {
      continue;
    }
    std::int16_t panning = 0;
    sound_.GetChannelPanning(i, panning);
    display::DrawChannelRow(text_, i,
                            {.note = channel.note,
                             .instrument = channel.instrument,
                             .volume = channel.volume,
                             .volumeBar = channel.volumeBar,
                             .commandName = channel.commandName,
                             .sampleName = song.SampleName(channel.instrument),
                             .panning = panning},
                            noteNames_, playback_.firstChannelShown, playback_.tableRows);
  }
}

void Program::HandlePlaybackKeyPress(const PlaybackSong& song, const SongLimits& limits) {
  const KeyResult result = HandlePlaybackKey(playback_, lastKey_, limits, abortRequested_);
  if (result.sendMasterVolume) sound_.SetMasterVolume(playback_.masterVolume);
  if (result.redrawComment) {
    display::DrawCommentLines(text_, song.commentLines, playback_.commentOffset,
                              playback_.RowsAdded());
  }
  if (result.jumpToPosition) sound_.SetPlayPosition(*result.jumpToPosition);
  if (result.redrawFlashMarker)
    DrawFlashMarker(text_, playback_.flash.flashEnabled, playback_.RowsAdded());
  if (result.redrawChannelGroup) {
    display::DrawChannelGroup(text_, playback_.firstChannelShown, playback_.status.channelCount);
  }
}

void Program::RunEndingStep() {
  const EndingActions actions = EndingStep(playback_, abortRequested_);
  if (actions.sendMasterVolume) sound_.SetMasterVolume(playback_.masterVolume);
  if (actions.waitRetrace) text_.WaitRetrace();
  if (actions.stopPlayback) StopPlayback();
}

void Program::StopPlayback() {
  CheckSound(sound_.StopModule(*playback_.module));
  CheckSound(sound_.FreeModule(playback_.module));
  soundStarted_ = false;
  CheckSound(sound_.SoundClose());
}

}  // namespace orvesta::driver
