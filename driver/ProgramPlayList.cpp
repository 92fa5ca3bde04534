// Files named on the command line, played one after another on the player screen: no song
// check and no menu, and a song that ends in any way but the break key leads to the next one.

#include "driver/PlayList.h"
#include "driver/Program.h"
#include "driver/ProgramExit.h"

namespace orvesta::driver {

int Program::RunPlayList() {
  // All files are checked before anything is shown, so a list with nothing to play ends
  // without a window or a terminal screen.
  const PlayList list = CheckPlayList(environment_.playFiles, *environment_.problems);
  if (list.songs.empty()) return kExitFailure;
  StartUp();
  // Each playback leaves the player screen up and the stop requests cleared, so the next
  // file's loading message comes straight after it.
  for (const PlaybackSong& song : list.songs) PlaySong(song);
  CloseProgram();
  return list.anySkipped ? kExitFailure : kExitFarewell;
}

}  // namespace orvesta::driver
