/*
 * Runs the program from start-up to exit status, either through the song check and menu or through
 * a list of named files. Run picks the route; in both, StartUp prepares the screen and
 * CloseProgram says farewell. Ways out from deeper down throw ProgramExit, which Run turns into
 * the returned status. soundStarted_ tells the break key whether there is a sound system to shut
 * down first.
 */
#include "driver/Program.h"

#include <string>
#include <utility>

#include "catalogue/SongCatalogue.h"
#include "driver/ConsoleExit.h"
#include "driver/ProgramExit.h"
#include "driver/SongFiles.h"
#include "screen/CrunchedScreen.h"

namespace orvesta::driver {
namespace {

constexpr std::string_view kFarewell = "Thanks for listening Orvesta...";
constexpr std::string_view kMissingOrCorrupt = " is missing or corrupt.";
constexpr std::string_view kBreakMark = "^C";

}  // namespace

// environment_ is declared before the other members, so they are built from it and not from the
// moved-from parameter.
Program::Program(ProgramEnvironment environment)
    : environment_(std::move(environment)),
      vga_(environment_.initialDisplay),
      text_(vga_, environment_.frontEnd, environment_.clock),
      sound_(environment_.audioDeviceFactory) {
  text_.SetBreakHandler([this] { OnBreakKey(); });
  sound_.ChooseRules(environment_.rules);
}

Program::~Program() = default;

int Program::Run() {
  try {
    if (PlayingFiles()) return RunPlayList();
    StartUp();
    RunSongMenu();
    CloseProgram();
    return kExitFarewell;
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
}

void Program::StartUp() {
  text_.StartTextLayer();
  // The sound system set up its own settings when it was constructed; nothing is opened yet.
  text_.InitVideo();
  if (!PlayingFiles()) {
    VerifySongFiles();
    if (environment_.measureMenuTimes) MeasureMenuTimes();
  }
  CheckSound(sound_.SoundSetDefaults());
  text_.HideCursor();
  // Must come before the fade and the blackening: the later fades, in CloseProgram too, work from
  // this copy.
  savedPalette_ = screen::SavePalette(text_);
  screen::FadeOut(text_, savedPalette_, abortRequested_);
  text_.ZeroTextMemory();
  text_.SetTextMode25();
  text_.HideCursor();
  songTexts_.InitSampleNames();
  // The mode set brought the default colours back, so without this the menu would be seen being
  // painted before the fade-in.
  screen::BlackPalette(text_);
  // Files named to play go straight to their first playback: the fade-in shows an empty screen.
  if (!PlayingFiles()) PaintMenuScreen();
  screen::FadeIn(text_, savedPalette_, abortRequested_);
}

void Program::VerifySongFiles() {
  for (int songNumber : catalogue::CheckOrder()) {
    const catalogue::SongEntry& song = catalogue::SongByNumber(songNumber);
    // Song 1 is kept in slot 0, where PlayHighlightedSong looks it up again. The first file that
    // fails ends the program.
    auto& file = songFiles_[songNumber - 1];
    file = FindSongFile(environment_.songFolder, song.fileName, song.expectedSize);
    if (!SongFilePasses(file, song.expectedSize)) {
      text_.ClearScreen();
      WriteConsoleLine(text_, std::string(song.fileName) + std::string(kMissingOrCorrupt), true);
      if (!environment_.missingSongsHint.empty()) {
        WriteConsoleLine(text_, environment_.missingSongsHint, true);
      }
      throw ProgramExit{kExitFailure};
    }
  }
}

void Program::CloseProgram() {
  // An Esc that cut the start-up fade short still counts here if no song was played since, and
  // then both fades are skipped.
  if (!abortRequested_) screen::FadeOut(text_, savedPalette_, abortRequested_);
  text_.SetTextColour(display::kLightGrey);
  text_.SetTextBackground(display::kBlack);
  text_.SetTextMode25();
  WriteConsoleLine(text_, kFarewell, false);
  // Tested again because the fade-out above can itself be cut short.
  if (!abortRequested_) {
    screen::BlackPalette(text_);
    screen::FadeIn(text_, savedPalette_, abortRequested_);
  }
  text_.RestoreCursor();
}

void Program::OnBreakKey() {
  StopPlaybackIfPlaying();
  // Asked to end from outside: nobody pressed the break key, so there is no mark to leave.
  if (const int signal = std::exchange(vga_.endSignal, 0); signal != 0) {
    throw ProgramExit{kExitBySignal + signal};
  }
  WriteConsoleLine(text_, kBreakMark, false);
  throw ProgramExit{kExitBreak};
}

void Program::StopPlaybackIfPlaying() {
  if (!soundStarted_) return;
  soundStarted_ = false;
  // Stopping for good: a failure here changes nothing about how the program ends.
  if (playback_.module) sound_.StopModule(*playback_.module);
  sound_.FreeModule(playback_.module);
  sound_.SoundClose();
}

void Program::CheckSound(sound::SoundError error) {
  if (error != sound::SoundError::kOk) SoundErrorExit(error);
}

void Program::SoundErrorExit(sound::SoundError error) {
  // Cleared first, so a break key during the error exit does not try to stop the playback as well.
  soundStarted_ = false;
  driver::SoundErrorExit(text_, sound_, error);
}

}  // namespace orvesta::driver
