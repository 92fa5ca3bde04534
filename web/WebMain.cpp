// The entry of the page: the disk runs as the program does on a console, started again by a key
// when it has ended, with the songs the listener chose (the demo songs until files are given).

#include <emscripten.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "driver/DemoSongs.h"
#include "driver/Program.h"
#include "driver/ProgramExit.h"
#include "web/PageBridge.h"
#include "web/PageRest.h"
#include "web/WebAudioDevice.h"
#include "web/WebFrontEnd.h"

namespace {

using namespace orvesta;

// In the page's memory file system, written once per page load.
const std::filesystem::path kDemoFolder = "/demo-songs";
// The start prompt's rests: short enough for the cursor to blink on time (the listener's first
// key or tap ends a rest at once).
constexpr std::uint64_t kPromptRestMicroseconds = 50'000;
// After the end, only the listener's input starts the disk again, and it ends the rest at once.
constexpr std::uint64_t kEndedRestMicroseconds = 1'000'000;

void WriteText(screen::VgaText& vga, int row, std::string_view text, std::uint8_t attribute) {
  for (std::size_t column = 0; column < text.size(); ++column) {
    vga.CharacterAt(static_cast<int>(column), row) = static_cast<std::uint8_t>(text[column]);
    vga.AttributeAt(static_cast<int>(column), row) = attribute;
  }
}

// The console the disk starts from in a page: what a browser needs before it plays sound.
screen::VgaText StartPrompt() {
  screen::VgaText vga;
  WriteText(vga, 0, "Orvesta", 0x0F);
  WriteText(vga, 2, web::StartHint(), 0x07);
  vga.cursorRow = 3;
  return vga;
}

bool PrepareDemoSongs() {
  if (std::filesystem::is_directory(kDemoFolder)) return true;
  std::string error;
  const std::vector<driver::DemoSongFile> songs = driver::ComposeDemoSongs(error);
  if (!error.empty()) {
    web::ShowConsoleLine("orvesta: " + error, true);
    return false;
  }
  std::filesystem::create_directory(kDemoFolder);
  for (const driver::DemoSongFile& song : songs) {
    std::ofstream out(kDemoFolder / song.fileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(song.bytes.data()),
              static_cast<std::streamsize>(song.bytes.size()));
  }
  web::DemoSongsComposed(kDemoFolder);
  return true;
}

// The demo songs are composed while the prompt shows: a listener's first key or click then
// starts the disk at once.
void ShowStartPrompt(web::SoundFeed& sound, const screen::VgaText& prompt) {
  web::WebFrontEnd frontEnd(sound);
  frontEnd.Present(prompt);
  // One turn for the browser, so the prompt is on the screen before the composing starts.
  web::RestInPage(sound, 0, false);
  PrepareDemoSongs();
  while (!web::SoundAllowed()) {
    web::RestInPage(sound, kPromptRestMicroseconds, false);
    frontEnd.Present(prompt);  // the cursor blinks while the prompt waits
  }
}

// The program's messages about the files it was given, shown on the page line by line as they
// are written.
class ConsoleLines final : public std::streambuf {
 public:
  std::ostream stream{this};

 protected:
  int_type overflow(int_type character) override {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(0);
    if (character == '\n') {
      web::ShowConsoleLine(line_, true);
      line_.clear();
    } else {
      line_.push_back(traits_type::to_char_type(character));
    }
    return character;
  }

 private:
  std::string line_;
};

struct RunResult {
  int status = driver::kExitFailure;
  bool newChoice = false;
  screen::VgaText display;
};

RunResult RunProgram(web::SoundFeed& sound, screen::Clock& clock,
                     const screen::VgaText& initialDisplay) {
  const web::PlayChoice choice = web::CurrentPlayChoice();
  RunResult result;
  result.display = initialDisplay;
  web::WebFrontEnd frontEnd(sound);
  ConsoleLines problems;
  std::filesystem::path songFolder = kDemoFolder;
  std::vector<std::string> files;
  switch (choice.kind) {
    case web::PlayChoice::Kind::kDemo:
      if (!PrepareDemoSongs()) return result;
      break;
    case web::PlayChoice::Kind::kSongFolder:
      songFolder = choice.folder;
      break;
    case web::PlayChoice::Kind::kFiles:
      // The names as given, so a message names the file as the listener knows it.
      chdir(choice.folder.c_str());
      files = choice.files;
      break;
  }
  driver::Program program(
      {.frontEnd = frontEnd,
       .clock = clock,
       .songFolder = songFolder,
       .audioDeviceFactory = [&sound] { return std::make_unique<web::WebAudioDevice>(sound); },
       .initialDisplay = initialDisplay,
       .playFiles = files,
       .problems = &problems.stream});
  result.status = program.Run();
  result.newChoice = frontEnd.NewChoiceArrived();
  // The next run starts from the screen as this one left it, not from its unread keys.
  result.display = program.Display();
  result.display.keyboard.clear();
  result.display.scanCodePending = false;
  result.display.breakRequested = false;
  result.display.endSignal = 0;
  return result;
}

// After the end, the screen stays as the program left it until a key (or new songs) starts
// the disk again.
void WaitForRestart(web::SoundFeed& sound) {
  for (;;) {
    web::RestInPage(sound, kEndedRestMicroseconds, true);
    const web::PageInput input = web::TakePageInput();
    if (input.kind == web::PageInput::Kind::kKey || input.kind == web::PageInput::Kind::kNewChoice)
      return;
  }
}

}  // namespace

int main() {
  web::SoundFeed sound;
  web::PageClock clock(sound);
  screen::VgaText display = StartPrompt();
  ShowStartPrompt(sound, display);
  // A page built without the FM emulator's source (scripts/fetch-opl-source) says so once.
  bool toldNoFm = ORVESTA_OPL != 0;
  for (;;) {
    web::ClearConsoleLines();
    if (!toldNoFm) {
      web::ShowConsoleLine("AdLib instruments are not played on this page: they stay silent.",
                           false);
      toldNoFm = true;
    }
    RunResult result = RunProgram(sound, clock, display);
    display = result.display;
    if (result.newChoice) continue;
    web::ShowProgramEnded(result.status);
    WaitForRestart(sound);
  }
}
