#include "driver/demo_songs/Songs.h"

#include "catalogue/SongCatalogue.h"

namespace orvesta::driver::demo_songs {

std::vector<Song> ComposeAllSongs() {
  std::vector<Song> songs;
  songs.push_back(ComposeBirth());
  songs.push_back(ComposeAncient());
  songs.push_back(ComposeDataPhobia());
  songs.push_back(ComposeNoGoodForever());
  songs.push_back(ComposeBrainWave());
  songs.push_back(ComposeAboveTheClouds());
  // Each song is written under the name and at the size the disk checks for.
  for (std::size_t i = 0; i < songs.size(); ++i) {
    songs[i].fileName = catalogue::SongCatalogue[i].fileName;
    songs[i].expectedSize = catalogue::SongCatalogue[i].expectedSize;
  }
  return songs;
}

}  // namespace orvesta::driver::demo_songs
