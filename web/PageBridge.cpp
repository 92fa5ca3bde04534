/*
 * Carries calls between the C++ program and the page's JavaScript object. Each EM_JS function is
 * the JavaScript half, and the functions in orvesta::web wrap them in C++ types. Pointers arrive
 * in JavaScript as byte offsets into the program's memory, so buffers are read through the heap
 * views. Booleans cross as 0 or 1, and text crosses as UTF-8, coming back in malloc'd buffers that
 * the C++ side must free.
 */
#include "web/PageBridge.h"

#include <emscripten.h>

#include <cstdlib>
#include <sstream>

// The page object lives in web/page.js as Module.page.

// clang-format off
EM_JS(void, orvesta_draw_picture, (const std::uint8_t* rgba, int x, int y, int w, int h), {
  Module.page.drawPicture(HEAPU8, rgba, x, y, w, h);
});
EM_JS(void, orvesta_show_display_state, (const std::uint8_t* memory, int rows,
                                        const std::uint8_t* dac), {
  Module.page.showDisplayState(memory, rows, dac);
});
// HEAP32 is indexed in 4-byte steps, hence the shift: byte address 4096 is index 1024.
EM_JS(int, orvesta_take_input, (int* fields), {
  return Module.page.takeInput(HEAP32, fields >> 2);
});
EM_JS(int, orvesta_input_waiting, (), {
  return Module.page.inputWaiting() ? 1 : 0;
});
EM_JS(void, orvesta_console_line, (const char* text, int isError), {
  Module.page.consoleLine(UTF8ToString(text), isError !== 0);
});
EM_JS(void, orvesta_clear_console, (), {
  Module.page.clearConsole();
});
EM_JS(void, orvesta_program_ended, (int status), {
  Module.page.programEnded(status);
});
EM_JS(int, orvesta_sound_allowed, (), {
  return Module.page.soundAllowed() ? 1 : 0;
});
// lengthBytesUTF8 leaves out the terminating zero, so one byte is added for it. Ownership of the
// buffer passes to the caller.
EM_JS(char*, orvesta_play_choice, (), {
  const text = Module.page.playChoice();
  const size = lengthBytesUTF8(text) + 1;
  const buffer = _malloc(size);
  stringToUTF8(text, buffer, size);
  return buffer;
});
EM_JS(char*, orvesta_start_hint, (), {
  const text = Module.page.startHint();
  const size = lengthBytesUTF8(text) + 1;
  const buffer = _malloc(size);
  stringToUTF8(text, buffer, size);
  return buffer;
});
EM_JS(void, orvesta_demo_songs_composed, (const char* folder), {
  Module.page.demoSongsComposed(UTF8ToString(folder));
});
EM_JS(void, orvesta_open_sound, (), {
  Module.page.sound.open();
});
EM_JS(void, orvesta_restart_sound, (int playing), {
  Module.page.sound.restart(playing !== 0);
});
// Two 16-bit samples make a frame, so 512 frames span 1024 elements. subarray is a view of program
// memory, not a copy, so its contents hold just as long as the caller leaves the buffer alone.
EM_JS(void, orvesta_queue_sound, (const std::int16_t* samples, int frames), {
  Module.page.sound.queue(HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2), frames);
});
// A double counts whole frames exactly up to 2^53, where an int result would be cut to 32 bits.
EM_JS(double, orvesta_sound_queued, (), {
  return Module.page.sound.framesQueued();
});
EM_JS(double, orvesta_sound_heard, (), {
  return Module.page.sound.framesHeard();
});
// clang-format on

namespace orvesta::web {

void DrawPicture(const std::uint8_t* rgba, int x, int y, int width, int height) {
  orvesta_draw_picture(rgba, x, y, width, height);
}

void ShowDisplayState(const std::uint8_t* textMemory, int rows, const std::uint8_t* dac) {
  orvesta_show_display_state(textMemory, rows, dac);
}

PageInput TakePageInput() {
  // The page returns the kind and writes the character to slot 0 and the scan code to slot 1.
  // Slots it leaves alone read as zero. The numbers it returns must match the values of
  // PageInput::Kind.
  int fields[3] = {0, 0, 0};
  PageInput input;
  input.kind = static_cast<PageInput::Kind>(orvesta_take_input(fields));
  input.character = static_cast<char32_t>(fields[0]);
  input.scanCode = static_cast<std::uint8_t>(fields[1]);
  return input;
}

bool PageInputWaiting() {
  return orvesta_input_waiting() != 0;
}

void ShowConsoleLine(const std::string& utf8, bool isError) {
  orvesta_console_line(utf8.c_str(), isError ? 1 : 0);
}

void ClearConsoleLines() {
  orvesta_clear_console();
}

void ShowProgramEnded(int status) {
  orvesta_program_ended(status);
}

bool SoundAllowed() {
  return orvesta_sound_allowed() != 0;
}

std::string StartHint() {
  char* text = orvesta_start_hint();
  // The string takes its own copy, so the buffer can be freed before returning.
  std::string hint(text);
  std::free(text);
  return hint;
}

void DemoSongsComposed(const std::string& folder) {
  orvesta_demo_songs_composed(folder.c_str());
}

PlayChoice CurrentPlayChoice() {
  // One field a line: the kind, the folder, then the file names.
  char* text = orvesta_play_choice();
  // The stream copies the text, which is why it can be freed before any line is read.
  std::istringstream lines(text);
  std::free(text);
  PlayChoice choice;
  std::string kind;
  std::getline(lines, kind);
  std::getline(lines, choice.folder);
  // Any other word, or an empty reply, falls back to the demo.
  choice.kind = kind == "songs"   ? PlayChoice::Kind::kSongFolder
                : kind == "files" ? PlayChoice::Kind::kFiles
                                  : PlayChoice::Kind::kDemo;
  // Blank lines are skipped, so a trailing newline adds no nameless file. The reply "files",
  // "/songs", "a.s3m" on three lines gives kFiles, that folder and one file.
  for (std::string file; std::getline(lines, file);) {
    if (!file.empty()) choice.files.push_back(file);
  }
  return choice;
}

void OpenSound() {
  orvesta_open_sound();
}

void RestartSound(bool playing) {
  orvesta_restart_sound(playing ? 1 : 0);
}

// The length is in frames, so `samples` must hold twice that many values.
void QueueSound(const std::int16_t* samples, int frames) {
  orvesta_queue_sound(samples, frames);
}

std::uint64_t SoundFramesQueued() {
  return static_cast<std::uint64_t>(orvesta_sound_queued());
}

std::uint64_t SoundFramesHeard() {
  return static_cast<std::uint64_t>(orvesta_sound_heard());
}

}  // namespace orvesta::web
