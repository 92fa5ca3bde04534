// The song menu: the highlight moves over the six songs, Enter plays one, Esc leaves.

#include <algorithm>
#include <optional>
#include <string>

#include "catalogue/SongCatalogue.h"
#include "driver/Program.h"
#include "screen/CrunchedScreen.h"
#include "sound/OutputFormat.h"
#include "sound/SongLength.h"
#include "sound/s3m/S3mReader.h"

namespace orvesta::driver {
namespace {

constexpr int kMenuLineColumn = 2;
constexpr int kFirstSongRow = 4;
constexpr int kLastSongRow = 19;
constexpr int kRowsPerSong = 3;

// Scan codes are read as characters of their own, so each also stands for a capital letter.
constexpr std::uint8_t kKeyDown = screen::scan::kDown;  // or "P"
constexpr std::uint8_t kKeyUp = screen::scan::kUp;      // or "H"
constexpr std::uint8_t kKeyEnter = screen::ascii::kEnter;
constexpr std::uint8_t kKeyEsc = screen::ascii::kEsc;

// A song still playing after 99:59 shows no time: the field has room for no more.
constexpr std::uint64_t kFramesPerSecond = sound::kSampleRate;
constexpr std::uint64_t kLongestMeasuredFrames = (99 * 60 + 59) * kFramesPerSecond;

// "1:23" in the house style (the letter O for every zero), "12:O5" from ten minutes on; a song
// that does not end, or cannot be read, "-:--".
std::string MenuTime(std::optional<std::uint64_t> frames) {
  if (!frames) return "-:--";
  const std::uint64_t seconds = *frames / kFramesPerSecond;
  std::string time = std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60 / 10) +
                     std::to_string(seconds % 10);
  std::replace(time.begin(), time.end(), '0', 'O');
  return time;
}

// The menu line with `time` in place of its own: the minutes end where they ended, a longer
// time taking the blank before it.
std::string WithPlayingTime(std::string_view menuLine, const std::string& time) {
  std::string line(menuLine);
  const std::size_t colon = line.find(':');
  const std::size_t end = colon + 3;
  const std::size_t start = end - time.size();
  line.replace(start, time.size(), time);
  return line;
}

}  // namespace

void Program::RunSongMenu() {
  selectedRow_ = kFirstSongRow;
  HighlightSong();
  bool quitRequested = false;
  while (!quitRequested) {
    if (!text_.KeyAvailable()) continue;
    lastKey_ = text_.ReadKeyChar();
    if (lastKey_ == kKeyDown) {
      PaintMenuScreen();
      selectedRow_ = selectedRow_ == kLastSongRow ? kFirstSongRow : selectedRow_ + kRowsPerSong;
      HighlightSong();
    }
    if (lastKey_ == kKeyUp) {
      PaintMenuScreen();
      selectedRow_ = selectedRow_ == kFirstSongRow ? kLastSongRow : selectedRow_ - kRowsPerSong;
      HighlightSong();
    }
    if (lastKey_ == kKeyEnter) PlayHighlightedSong();
    if (lastKey_ == kKeyEsc) quitRequested = true;
  }
}

void Program::PlayHighlightedSong() {
  const unsigned menuRow = static_cast<unsigned>(selectedRow_);
  const int songNumber = catalogue::SongNumberOfMenuRow(menuRow);
  // The file that passed the start-up check is the one played.
  const auto& file = songFiles_[static_cast<std::size_t>(songNumber - 1)];
  PlaySong(CatalogueSong(songTexts_, menuRow, file.value_or(std::filesystem::path())));
  ReturnToMenu();
}

// Back from a playback: the BIOS mode set brings the default palette back, so no fade.
void Program::ReturnToMenu() {
  text_.SetTextMode25();
  text_.HideCursor();
  PaintMenuScreen();
  HighlightSong();
}

void Program::MeasureMenuTimes() {
  for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
    const int number = catalogue::SongNumberOfMenuRow(song.menuRow);
    const auto& file = songFiles_[static_cast<std::size_t>(number - 1)];
    sound::s3m::Module module;
    std::optional<std::uint64_t> frames;
    if (file && sound::s3m::LoadS3mFile(*file, module) == sound::SoundError::kOk) {
      frames = sound::SongLengthFrames(module, kLongestMeasuredFrames);
    }
    menuLines_[static_cast<std::size_t>(number - 1)] =
        WithPlayingTime(song.menuLine, MenuTime(frames));
  }
}

// The menu screen as its image draws it, with the measured times in place of the image's own.
void Program::PaintMenuScreen() {
  screen::PaintCrunchedScreen(vga_, screen::MenuScreen);
  for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
    const std::string& line =
        menuLines_[static_cast<std::size_t>(catalogue::SongNumberOfMenuRow(song.menuRow) - 1)];
    if (line.empty()) continue;
    // The characters change and the image's colours stay.
    const int row = static_cast<int>(song.menuRow) - 1;
    for (std::size_t i = 0; i < line.size(); ++i) {
      vga_.CharacterAt(kMenuLineColumn - 1 + static_cast<int>(i), row) =
          static_cast<std::uint8_t>(line[i]);
    }
  }
}

void Program::HighlightSong() {
  text_.SetTextColour(display::kBlack);
  text_.SetTextBackground(display::kLightGrey);
  text_.SetCursor(kMenuLineColumn, selectedRow_);
  const unsigned menuRow = static_cast<unsigned>(selectedRow_);
  const std::string& measured =
      menuLines_[static_cast<std::size_t>(catalogue::SongNumberOfMenuRow(menuRow) - 1)];
  text_.WriteText(measured.empty() ? catalogue::SongByMenuRow(menuRow).menuLine
                                   : std::string_view(measured));
}

}  // namespace orvesta::driver
