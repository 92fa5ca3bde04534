#pragma once
// ALSA's library writes its complaints straight to standard error ("ALSA lib pcm.c:...
// Unknown PCM default" and seven more on a machine without a sound card) whenever SDL tries
// it, which a terminal screen shows over the player and a window leaves on the terminal it
// was started from. SDL offers no way to its error handler, so it is reached here.

namespace orvesta::sound::device {

// Gives ALSA's library (when it is installed) an error handler that prints nothing. A failure
// that matters still shows: no device opens and the song plays silently. Safe to call more
// than once and from any thread.
void SilenceAlsaMessages();

}  // namespace orvesta::sound::device
