// Files named on the command line, played one after another on the player screen: no song
// check and no menu, and a song that ends in any way but the break key leads to the next one.

#include "driver/PlayList.h"
#include "driver/Program.h"
#include "driver/ProgramExit.h"
#include "frontend/VisibleText.h"

namespace orvesta::driver {

int Program::RunPlayList() {
  // All files are checked before anything is shown, so a list with nothing to play ends
  // without a window or a terminal screen.
  PlayList list =
      CheckPlayList(environment_.playFiles, *environment_.problems, environment_.keptModuleBytes);
  if (list.songs.empty()) return kExitFailure;
  StartUp();
  // Each playback leaves the player screen up and the stop requests cleared, so the next
  // file's loading message comes straight after it.
  for (PlaybackSong& song : list.songs) {
    // A file read again at its turn may have gone or changed since the check: it is skipped
    // as the check would have skipped it, and the others still play.
    if (const std::string problem = ReadAtItsTurn(song); !problem.empty()) {
      std::ostream& problems =
          environment_.turnProblems ? *environment_.turnProblems : *environment_.problems;
      problems << frontend::VisibleText(song.file.string()) << ": " << problem << '\n';
      list.anySkipped = true;
      continue;
    }
    PlaySong(song);
    song.module.reset();  // handed to its playback
  }
  CloseProgram();
  return list.anySkipped ? kExitFailure : kExitFarewell;
}

}  // namespace orvesta::driver
