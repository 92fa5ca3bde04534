#include "driver/Playback.h"

#include "display/ChannelRow.h"
#include "screen/VgaText.h"

namespace orvesta::driver {
namespace {

constexpr std::uint8_t kKeyPlus = '+';
constexpr std::uint8_t kKeyMinus = '-';
// Scan codes are read as characters of their own, so each also stands for a capital letter.
constexpr std::uint8_t kKeyDown = screen::scan::kDown;    // or "P"
constexpr std::uint8_t kKeyUp = screen::scan::kUp;        // or "H"
constexpr std::uint8_t kKeyRight = screen::scan::kRight;  // or "M"
constexpr std::uint8_t kKeyLeft = screen::scan::kLeft;    // or "K"
constexpr std::uint8_t kKeyEsc = screen::ascii::kEsc;
constexpr std::uint8_t kKeyTab = 9;

}  // namespace

KeyResult HandlePlaybackKey(PlaybackState& state, std::uint8_t key, const SongLimits& limits,
                            bool& abortRequested) {
  KeyResult result;
  switch (key) {
    case kKeyPlus:
      if (state.masterVolume < kFullMasterVolume) {
        ++state.masterVolume;
        result.sendMasterVolume = true;
      }
      break;
    case kKeyMinus:
      if (state.masterVolume > 0) {
        --state.masterVolume;
        result.sendMasterVolume = true;
      }
      break;
    case kKeyDown:
      if (state.commentOffset + display::kCommentVisibleLines < limits.commentLineCount) {
        ++state.commentOffset;
        result.redrawComment = true;
      }
      break;
    case kKeyUp:
      if (state.commentOffset > 0) {
        --state.commentOffset;
        result.redrawComment = true;
      }
      break;
    case kKeyRight:
      // The jump goes from the position reported at the start of the pass.
      if (state.status.position + 1 < limits.songLength) {
        result.jumpToPosition = state.status.position + 1;
      }
      break;
    case kKeyLeft:
      if (state.status.position > 0) result.jumpToPosition = state.status.position - 1;
      break;
    case kKeyEsc:
      if (state.fadeRequested) abortRequested = true;
      state.fadeRequested = true;
      break;
    case kKeyTab:
      if (state.status.channelCount > state.tableRows) {
        const int next = state.firstChannelShown + state.tableRows;
        state.firstChannelShown = next < state.status.channelCount ? next : 0;
        result.redrawChannelGroup = true;
      }
      break;
    default:
      if (HandleFlashKey(state.flash, key)) result.redrawFlashMarker = IsFlashToggleKey(key);
      break;
  }
  return result;
}

EndingActions EndingStep(PlaybackState& state, bool abortRequested) {
  // Equal, not at least: the player counts on after the first return to the start.
  if (state.status.loopCount == 1 || abortRequested) {
    state.masterVolume = 0;
    state.fadeRequested = true;
    return {.sendMasterVolume = true, .stopPlayback = true};
  }
  if (!state.fadeRequested) return {};
  if (state.masterVolume > 0) --state.masterVolume;
  // Each step waits for the retrace, so a fade from full volume lasts 64 frames at most.
  return {.sendMasterVolume = true, .waitRetrace = true, .stopPlayback = state.masterVolume == 0};
}

bool PlaybackOver(const PlaybackState& state) {
  return state.fadeRequested && state.masterVolume == 0;
}

}  // namespace orvesta::driver
