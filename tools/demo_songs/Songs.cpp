#include "tools/demo_songs/Songs.h"

namespace orvesta::demo_songs {

std::vector<Song> ComposeAllSongs() {
  std::vector<Song> songs;
  songs.push_back(ComposeBirth());
  return songs;
}

}  // namespace orvesta::demo_songs
