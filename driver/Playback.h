#pragma once
// One playback's state and the two decisions of every pass that need no screen or sound: what
// a key does and how the song ends. Both are plain functions over the state; the driver carries
// out what they ask for (sound calls, redraws) in the order of the pass.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "display/ChannelRow.h"
#include "display/Clocks.h"
#include "display/CommentPanel.h"
#include "driver/Flash.h"
#include "sound/PlayerStatus.h"
#include "sound/s3m/Module.h"

namespace orvesta::driver {

inline constexpr std::uint8_t kFullMasterVolume = 64;

struct PlaybackState {
  std::unique_ptr<sound::s3m::Module> module;
  sound::PlayerStatus status;  // taken at the start of the pass; every test of the pass reads it
  // The status the panel was last drawn with: the previous pass's, until this one draws it.
  sound::PlayerStatus panelStatus;
  std::string loadName;  // the file name shown in the panel
  // The volume last sent; the player starts at full volume itself, so it is not sent at start.
  std::uint8_t masterVolume = kFullMasterVolume;
  // Set by the first Esc, and left set once the song has been stopped at once.
  bool fadeRequested = false;
  std::uint8_t commentOffset = 0;  // first comment line shown, minus one
  display::PlayClocks clocks;
  BassDrumFlash flash;
  // The first channel the table shows: 0, or 16 for the second group of a song of more.
  int firstChannelShown = 0;
  // The channel table's rows: the image's 16, or every channel of a song of more where the
  // display had the room for them when it started. All under the table lies lower by the rows
  // added.
  int tableRows = display::kChannelRowCount;
  int RowsAdded() const { return tableRows - display::kChannelRowCount; }
};

// What the song needs beyond the module for the keys to respect their limits.
struct SongLimits {
  int commentLineCount = display::kCommentVisibleLines;
  int songLength = 1;  // order positions
};

// What a key asks for once it has changed the state.
struct KeyResult {
  bool sendMasterVolume = false;
  bool redrawComment = false;
  std::optional<int> jumpToPosition;
  bool redrawFlashMarker = false;
  bool redrawChannelGroup = false;
  friend bool operator==(const KeyResult&, const KeyResult&) = default;
};

// The playback key table. Scan codes of extended keys arrive as characters of their own and
// are compared like them, so "P", "H", "M", "K" and ";" to "B" act as the arrows and F1..F8.
// The first Esc starts the fade; one during the fade asks for the stop at once. Tab turns the
// channel table to the next 16 channels of a song that has more than it shows (and does nothing
// otherwise).
KeyResult HandlePlaybackKey(PlaybackState& state, std::uint8_t key, const SongLimits& limits,
                            bool& abortRequested);

// The ending step, in the order the driver carries it out: send the volume, wait for the
// retrace, stop the playback.
struct EndingActions {
  bool sendMasterVolume = false;
  bool waitRetrace = false;
  bool stopPlayback = false;
  friend bool operator==(const EndingActions&, const EndingActions&) = default;
};

// The song's end in the pass: at once when the player has gone round to the start (loop count
// exactly 1) or a stop was asked for; during a fade one volume step, stopping at 0.
EndingActions EndingStep(PlaybackState& state, bool abortRequested);

// True once the playback has been stopped: the loop ends after this pass.
bool PlaybackOver(const PlaybackState& state);

}  // namespace orvesta::driver
