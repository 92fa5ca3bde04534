#pragma once
// The program driver: one object owns every piece of program state, so a test can run the
// whole disk many times in one process. Run() is the entry: start-up, the song check, the
// menu and the closing sequence; it returns the exit status.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "catalogue/SongTexts.h"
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
  sound::AudioDeviceFactory audioDeviceFactory = sound::DefaultAudioDeviceFactory();
  // The display as the program finds it (an ordinary DOS screen unless a test says otherwise);
  // the text layer starts from it.
  screen::VgaText initialDisplay{};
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

 private:
  void StartUp();
  void VerifySongFiles();
  void PresentMenu();
  void RunSongMenu();
  void HighlightSong();
  void PlaySong();
  void CloseProgram();

  void OnBreakKey();
  void StopPlaybackIfPlaying();
  void CheckSound(sound::SoundError error);
  [[noreturn]] void SoundErrorExit(sound::SoundError error);

  ProgramEnvironment environment_;
  screen::VgaText vga_;
  screen::TextLayer text_;
  sound::SoundSystem sound_;
  std::unique_ptr<sound::Module> module_;
  bool playing_ = false;

  screen::SavedPalette savedPalette_{};
  bool abortRequested_ = false;
  int selectedRow_ = 4;
  std::uint8_t lastKey_ = 0;
  std::array<std::optional<std::filesystem::path>, 6> songFiles_{};  // by song number - 1
  catalogue::SongTexts songTexts_;
};

}  // namespace orvesta::driver
