#pragma once
// The program driver: one object owns every piece of program state, so a test can run the
// whole disk many times in one process. Run() is the entry: start-up, the song check, the
// menu and the closing sequence, or, given files to play, those one after another instead of
// the check and the menu; it returns the exit status.
//
// Its members are defined by stage, each in a file named after it: Program.cpp (start-up, the
// song check, the close and the break key), ProgramMenu.cpp, ProgramPlayback.cpp (one song from
// loading to the sound system's close, pass by pass) and ProgramPlayList.cpp (files named to
// play).

#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/SongTexts.h"
#include "display/Formatting.h"
#include "driver/PlayList.h"
#include "driver/Playback.h"
#include "driver/PlaybackSong.h"
#include "screen/Clock.h"
#include "screen/FrontEnd.h"
#include "screen/Palette.h"
#include "screen/TextLayer.h"
#include "screen/VgaText.h"
#include "sound/SoundSystem.h"

namespace orvesta::driver {

struct ProgramEnvironment {
  screen::FrontEnd& frontEnd;
  screen::Clock& clock;
  std::filesystem::path songFolder = ".";
  sound::device::AudioDeviceFactory audioDeviceFactory = sound::device::DefaultAudioDeviceFactory();
  // The display as the program finds it (an ordinary DOS screen unless a test says otherwise);
  // the text layer starts from it.
  screen::VgaText initialDisplay{};
  // Files to play one after another instead of the disk's songs; none: the disk.
  std::vector<std::string> playFiles{};
  // Where the named files that cannot be played are reported: at the check, before anything
  // is shown, and at a file's turn when it cannot be read again.
  std::ostream* problems = &std::cerr;
  // Where a file that cannot be read again at its turn is reported instead, when not null:
  // the screen is up then, and a line on the terminal would only flash over it.
  std::ostream* turnProblems = nullptr;
  // A line after the missing song's, saying how to play something else; none when empty.
  std::string missingSongsHint{};
  // The menu shows the playing time of each song as our player plays the file that passed
  // the check, instead of the time the disk's own song has: for songs that are not the disk's
  // (its demo songs, written to the same names and sizes).
  bool measureMenuTimes = false;
  // The rules the songs are played by: each file's writer's, or Scream Tracker 3's.
  sound::st3::RuleChoice rules = sound::st3::RuleChoice::kAsWritten;
  // Bytes of the modules read at the check kept for their playback (kKeptModuleBytes).
  std::size_t keptModuleBytes = kKeptModuleBytes;
};

class Program {
 public:
  explicit Program(ProgramEnvironment environment);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  int Run();

  // For tests: the state as the program leaves it.
  const screen::VgaText& Display() const { return vga_; }
  const screen::SavedPalette& Saved() const { return savedPalette_; }
  bool AbortRequested() const { return abortRequested_; }
  int SelectedRow() const { return selectedRow_; }
  std::uint8_t LastKey() const { return lastKey_; }
  const PlaybackState& Playback() const { return playback_; }
  // The sound system of the running program, so a test can reach the device of a song.
  sound::SoundSystem& Sound() { return sound_; }

 private:
  void StartUp();
  int RunPlayList();
  bool PlayingFiles() const { return !environment_.playFiles.empty(); }
  void VerifySongFiles();
  void PresentMenu();
  void RunSongMenu();
  void MeasureMenuTimes();
  void PaintMenuScreen();
  void HighlightSong();
  void PlayHighlightedSong();
  void ReturnToMenu();
  void CloseProgram();

  // One playback of a song, from the sound system's start to its close; returns with the
  // player screen still shown, lastKey a space and both requests cleared.
  void PlaySong(const PlaybackSong& song);
  void StartPlayback(const PlaybackSong& song);
  void RunPlaybackPass(const PlaybackSong& song, const SongLimits& limits);
  void DrawChannels(const PlaybackSong& song);
  void HandlePlaybackKeyPress(const PlaybackSong& song, const SongLimits& limits);
  void RunEndingStep();
  void StopPlayback();

  void OnBreakKey();
  void StopPlaybackIfPlaying();
  void CheckSound(sound::SoundError error);
  [[noreturn]] void SoundErrorExit(sound::SoundError error);

  ProgramEnvironment environment_;
  screen::VgaText vga_;
  screen::TextLayer text_;
  sound::SoundSystem sound_;
  // From SoundInit until the sound system is closed again: what the break key must stop.
  bool soundStarted_ = false;
  PlaybackState playback_;
  display::NoteNames noteNames_;

  screen::SavedPalette savedPalette_{};
  bool abortRequested_ = false;
  int selectedRow_ = 4;
  std::uint8_t lastKey_ = 0;
  std::array<std::optional<std::filesystem::path>, 6> songFiles_{};  // by song number - 1
  // By song number - 1: the menu lines with the times measured, or empty for the disk's own.
  std::array<std::string, 6> menuLines_{};
  catalogue::SongTexts songTexts_;
};

}  // namespace orvesta::driver
