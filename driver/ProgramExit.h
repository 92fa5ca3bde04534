#pragma once
// Ending the program from deep inside a loop: the driver throws this and the entry returns
// its code, so every way out unwinds through the destructors that restore the terminal and
// close the sound device.

namespace orvesta::driver {

struct ProgramExit {
  int code = 0;
};

// Exit statuses of the disk.
inline constexpr int kExitFarewell = 0;
inline constexpr int kExitFailure = 1;  // a missing or corrupt song, a sound-system error
inline constexpr int kExitBreak = 255;  // the break key
// Ended from outside by a signal (SIGTERM, a hang-up): 128 + the signal's number, the status
// a shell reports for a process that signal ended, so 143 and 129.
inline constexpr int kExitBySignal = 128;

}  // namespace orvesta::driver
