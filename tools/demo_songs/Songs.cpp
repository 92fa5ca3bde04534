/*
 * Runs six composers in turn and returns their songs as one list, built afresh on each call.
 */
#include "tools/demo_songs/Songs.h"

namespace orvesta::demo_songs {

std::vector<Song> ComposeAllSongs() {
  std::vector<Song> songs;
  // The order of these calls fixes each song's index.
  songs.push_back(ComposeBirth());
  songs.push_back(ComposeAncient());
  songs.push_back(ComposeDataPhobia());
  songs.push_back(ComposeNoGoodForever());
  songs.push_back(ComposeBrainWave());
  songs.push_back(ComposeAboveTheClouds());
  return songs;
}

}  // namespace orvesta::demo_songs
