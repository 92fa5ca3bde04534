// The song menu: the highlight moves over the six songs, Enter plays one, Esc leaves.

#include "catalogue/SongCatalogue.h"
#include "driver/Program.h"
#include "screen/CrunchedScreen.h"

namespace orvesta::driver {
namespace {

constexpr int kFirstSongRow = 4;
constexpr int kLastSongRow = 19;
constexpr int kRowsPerSong = 3;

// Scan codes are read as characters of their own, so each also stands for a capital letter.
constexpr std::uint8_t kKeyDown = screen::scan::kDown;  // or "P"
constexpr std::uint8_t kKeyUp = screen::scan::kUp;      // or "H"
constexpr std::uint8_t kKeyEnter = screen::ascii::kEnter;
constexpr std::uint8_t kKeyEsc = screen::ascii::kEsc;

}  // namespace

void Program::RunSongMenu() {
  selectedRow_ = kFirstSongRow;
  HighlightSong();
  bool quitRequested = false;
  while (!quitRequested) {
    if (!text_.KeyAvailable()) continue;
    lastKey_ = text_.ReadKeyChar();
    if (lastKey_ == kKeyDown) {
      screen::PaintCrunchedScreen(vga_, screen::MenuScreen);
      selectedRow_ = selectedRow_ == kLastSongRow ? kFirstSongRow : selectedRow_ + kRowsPerSong;
      HighlightSong();
    }
    if (lastKey_ == kKeyUp) {
      screen::PaintCrunchedScreen(vga_, screen::MenuScreen);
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
  screen::PaintCrunchedScreen(vga_, screen::MenuScreen);
  HighlightSong();
}

void Program::HighlightSong() {
  text_.SetTextColour(display::kBlack);
  text_.SetTextBackground(display::kLightGrey);
  text_.SetCursor(2, selectedRow_);
  text_.WriteText(catalogue::SongByMenuRow(static_cast<unsigned>(selectedRow_)).menuLine);
}

}  // namespace orvesta::driver
