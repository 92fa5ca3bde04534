#pragma once
// The six demo songs of the disk, in menu order, with the file names and sizes of the song
// catalogue.

#include <vector>

#include "driver/demo_songs/Song.h"

namespace orvesta::driver::demo_songs {

Song ComposeBirth();           // KELVRANE.S3M: trance
Song ComposeAncient();         // ANCIENT.S3M: a calm flute piece
Song ComposeDataPhobia();      // DATA.S3M: techno
Song ComposeNoGoodForever();   // NO_GOOD.S3M: synth-driven
Song ComposeBrainWave();       // BRAIN.S3M: house with piano
Song ComposeAboveTheClouds();  // ABOVE.S3M: bright and uplifting

std::vector<Song> ComposeAllSongs();

}  // namespace orvesta::driver::demo_songs
