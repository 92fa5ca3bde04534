#pragma once
// The calls between the program and its page (web/page.js): pictures, keys, console lines,
// sound and the files the listener gives. Everything the page does runs in the browser's own
// event loop; the program reaches it only through these calls and through resting, which
// hands the browser its turn.

#include <cstdint>
#include <string>
#include <vector>

namespace orvesta::web {

// Copies the rectangle (x, y, width, height) of a 720x400 RGBA picture to the canvas.
void DrawPicture(const std::uint8_t* rgba, int x, int y, int width, int height);

// Where the text memory and the DAC of the screen presented last are, so the page can read
// them (the tests read the screen as the program wrote it, and see when a fade has ended).
void ShowDisplayState(const std::uint8_t* textMemory, int rows, const std::uint8_t* dac);

// One thing the listener did since the last call.
struct PageInput {
  enum class Kind { kNone, kKey, kBreak, kNewChoice };
  Kind kind = Kind::kNone;
  char32_t character = 0;     // a typed character (Unicode), or 0
  std::uint8_t scanCode = 0;  // the PC scan code of a key without a character (or Enter, Esc...)
};
PageInput TakePageInput();
// Input is waiting (so a rest can end early).
bool PageInputWaiting();

// A console line in UTF-8, shown on the page below the screen.
void ShowConsoleLine(const std::string& utf8, bool isError);
void ClearConsoleLines();
// The program has ended with `status`; the page asks for a key to start again.
void ShowProgramEnded(int status);

// What the start prompt asks of the listener: a key or a click, or on a touch device a tap.
std::string StartHint();

// The demo songs have been composed into `folder`: the page keeps them for the next visit.
void DemoSongsComposed(const std::string& folder);

// The browser has let the page start its sound (after a key or a click, where it asks for one).
bool SoundAllowed();

// What the listener asked to play: the disk with its demo songs, the disk with the six songs
// in a folder, or files one after another (the folder then is where they are).
struct PlayChoice {
  enum class Kind { kDemo, kSongFolder, kFiles };
  Kind kind = Kind::kDemo;
  std::string folder;
  std::vector<std::string> files;
};
PlayChoice CurrentPlayChoice();

// Sound: the page's WebAudio output, fed in chunks of interleaved signed 16-bit stereo.
void OpenSound();
// Drops what is queued and starts counting again from 0 for a new source.
void RestartSound(bool playing);
void QueueSound(const std::int16_t* samples, int frames);
// Frames of the current source queued but not yet heard.
std::uint64_t SoundFramesQueued();
// Frames of the current source the listener has heard.
std::uint64_t SoundFramesHeard();

}  // namespace orvesta::web
