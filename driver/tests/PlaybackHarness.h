#pragma once
// The whole program on the headless front end and the real player, for playback tests:
// a hand-advanced device that hears exactly as much as the test clock has moved on, keys
// pushed when the screen or the status says so, small generated songs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/SongCatalogue.h"
#include "driver/Program.h"
#include "frontend/Headless.h"
#include "sound/device/ManualAudioDevice.h"
#include "sound/tests/PlayerFixture.h"
#include "testsupport/ScratchFolder.h"
#include "testsupport/ScreenCells.h"

namespace orvesta::driver {

namespace fs = std::filesystem;
using sound::s3m::PatternEvent;
using sound::s3m::S3mNote;
using sound::s3m::S3mWriter;
using sound::testing::Command;
using sound::testing::Note;

using display::kBlue;
using display::kDarkGrey;
using display::kLightBlue;
using display::kLightGrey;
using display::kWhite;
using screen::ascii::kEnter;
using screen::ascii::kEsc;
inline constexpr std::uint8_t kDot = display::kDotGlyph, kSquare = display::kLitGlyph;

// A text as the player screen shows it: every space a dot.
inline std::string Dotted(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) c = c == ' ' ? '\xFA' : c;
  return shown;
}

// Instruments 1..12, each a loud looping square wave; instrument 10 is the one that flashes.
// The song has as many channels as the patterns use: a test puts an event on the last one.
inline S3mWriter SongWith(int channels, int patterns = 1) {
  S3mWriter writer;
  writer.SetSongName("Test song");
  writer.EnableChannels(channels);
  for (int k = 1; k <= 12; ++k) writer.AddInstrument(sound::testing::SquareInstrument());
  std::vector<std::uint8_t> orders;
  for (int p = 0; p < patterns; ++p)
    orders.push_back(static_cast<std::uint8_t>(writer.AddPattern()));
  writer.SetOrders(orders);
  return writer;
}

// What every song plays unless a test says otherwise: four orders of a pattern with a note on
// channel 0 and a full-volume strike of instrument 10 on channel 1 every eight rows.
inline S3mWriter DefaultSong() {
  S3mWriter writer = SongWith(4);
  writer.SetOrders({0, 0, 0, 0});
  writer.SetEvent(0, 0, 0, Note(S3mNote(4, 0), 1));
  for (int row = 0; row < 64; row += 8) writer.SetEvent(0, row, 1, Note(S3mNote(3, 0), 10));
  return writer;
}

struct Step {
  std::function<bool()> when;
  std::function<void()> then;
};

class PlaybackTest : public ::testing::Test {
 protected:
  static constexpr int kIdleLimit = 400'000;

  void SetUp() override {
    folder_ = scratch_.Path();
    clock_.date = {.year = 2026, .month = 12, .day = 16, .weekday = 3};
    clock_.time = {.hour = 13, .minute = 45, .second = 7};
  }

  // The six songs under their catalogue names and at their exact sizes: the given ones by song
  // number, the default song for the others.
  void WriteSongs(std::map<int, S3mWriter> songs = {}) {
    for (int number = 1; number <= catalogue::kSongCount; ++number) {
      const catalogue::SongEntry& entry = catalogue::SongByNumber(number);
      S3mWriter writer = songs.contains(number) ? songs.at(number) : DefaultSong();
      writer.PadToSize(entry.expectedSize);
      const sound::s3m::S3mBuildResult built = writer.Build();
      ASSERT_TRUE(built.Ok()) << built.error;
      std::ofstream out(folder_ / std::string(entry.fileName), std::ios::binary);
      out.write(reinterpret_cast<const char*>(built.bytes.data()),
                static_cast<std::streamsize>(built.bytes.size()));
    }
  }

  // Runs the disk to its end. Each step runs once, in order, at the first idle moment its
  // condition holds; a script that never leaves ends with the break key and fails.
  int Run(std::vector<Step> steps, sound::device::ManualAudioDevice::Options deviceOptions = {}) {
    steps_ = std::move(steps);
    nextStep_ = 0;
    idles_ = 0;
    frontEnd_ = std::make_unique<frontend::HeadlessFrontEnd>();
    frontEnd_->rowsShowable = rowsShowable_;
    frontEnd_->onIdle = [this] { OnIdle(); };
    frontEnd_->onPresent = [this](const screen::VgaText& vga) {
      if (onFrame) onFrame(vga);
    };
    ProgramEnvironment environment{.frontEnd = *frontEnd_, .clock = clock_, .songFolder = folder_};
    environment.playFiles = playFiles_;
    environment.problems = &problems_;
    environment.keptModuleBytes = keptModuleBytes_;
    environment.audioDeviceFactory = [this, deviceOptions] {
      auto device = std::make_unique<sound::device::ManualAudioDevice>(deviceOptions);
      device_ = device.get();
      return device;
    };
    program_ = std::make_unique<Program>(std::move(environment));
    const int status = program_->Run();
    EXPECT_EQ(nextStep_, steps_.size()) << "steps left undone";
    EXPECT_LT(idles_, kIdleLimit) << "the script did not end the program";
    return status;
  }

  // The front end rests as long as the text layer asks, as a real one does when no key comes;
  // or at most longestRest_, as one that keeps waking up would.
  void OnIdle() {
    clock_.Advance(std::clamp<std::uint64_t>(frontEnd_->LastIdleTimeout(), 1, longestRest_));
    HearUpToTheClock();
    if (++idles_ == kIdleLimit) frontEnd_->RequestBreakAfterFrames(0);
    if (nextStep_ < steps_.size() && steps_[nextStep_].when()) steps_[nextStep_++].then();
  }

  // The listener has heard as much of the song as the clock has moved since the last idle
  // (the fade's retrace waits move the clock too).
  void HearUpToTheClock() {
    const std::uint64_t now = clock_.microseconds;
    sound::device::ManualAudioDevice* device = Device();
    if (device != nullptr) {
      owedFrameMicros_ += (now - heardUntil_) * sound::kSampleRate;
      const std::uint64_t frames = owedFrameMicros_ / 1'000'000;
      owedFrameMicros_ %= 1'000'000;
      device->Advance(static_cast<int>(frames));
    }
    heardUntil_ = now;
  }

  // The device of the song playing now, or null between songs.
  sound::device::ManualAudioDevice* Device() {
    if (!program_ || program_->Sound().Device() == nullptr) return nullptr;
    return device_;
  }

  const screen::VgaText& Screen() const { return program_->Display(); }
  const PlaybackState& Playback() const { return program_->Playback(); }
  const sound::PlayerStatus& Status() const { return program_->Playback().status; }

  std::string Text(int column, int row, int length) const {
    return TextOf(Screen(), column, row, length);
  }
  static std::string TextOf(const screen::VgaText& vga, int column, int row, int length) {
    return testsupport::TextAt(vga, column, row, length);
  }
  std::uint8_t Colour(int column, int row) const {
    return testsupport::ColourAt(Screen(), column, row);
  }

  // The menu with the highlight on `menuRow`, and no song playing.
  bool InMenuAt(int menuRow) const {
    return Screen().rows == 25 && program_->SelectedRow() == menuRow &&
           Screen().AttributeAt(40, menuRow - 1) == 0x70 && program_->Sound().Device() == nullptr;
  }
  bool InMenu() const { return InMenuAt(program_->SelectedRow()); }
  // The player screen with a song playing and at least one whole pass drawn (the master
  // volume is the pass's last field; it lies lower by the rows a grown channel table added).
  bool Playing() const {
    const int lowerBy = Playback().RowsAdded();
    return Screen().rows == 50 + lowerBy && program_->Sound().Device() != nullptr &&
           Screen().CharacterAt(59, 21 + lowerBy) != kDot;
  }
  // Every key pushed so far has been read.
  bool KeysTaken() const { return Screen().keyboard.empty() && !Screen().scanCodePending; }
  bool AtRow(int position, int row) const {
    return Playing() && Status().position == position && Status().row == row;
  }

  void Press(std::uint8_t character, std::uint8_t scanCode = 0) {
    frontEnd_->PushKey(character, scanCode);
  }
  void PressTimes(std::uint8_t character, int times) {
    for (int i = 0; i < times; ++i) Press(character);
  }

  Step ChooseSong(int number) {
    return {[this] { return InMenuAt(4); },
            [this, number] {
              for (int i = 1; i < number; ++i) Press(0, screen::scan::kDown);
              Press(kEnter);
            }};
  }
  Step WhenPlaying(std::function<void()> then) {
    return {[this] { return Playing(); }, then};
  }
  Step LeaveMenu() {
    return {[this] { return InMenu(); }, [this] { Press(kEsc); }};
  }

  testsupport::ScratchFolder scratch_{"playback"};
  fs::path folder_;
  // Files named to play instead of the disk, and what the program says about those it skips.
  std::vector<std::string> playFiles_;
  std::size_t keptModuleBytes_ = kKeptModuleBytes;
  // The rows the front end says it can show.
  int rowsShowable_ = screen::FrontEnd::kStandardRows;
  std::ostringstream problems_;
  screen::ManualClock clock_;
  std::unique_ptr<frontend::HeadlessFrontEnd> frontEnd_;
  std::unique_ptr<Program> program_;
  sound::device::ManualAudioDevice* device_ = nullptr;
  std::function<void(const screen::VgaText&)> onFrame;
  std::vector<Step> steps_;
  std::size_t nextStep_ = 0;
  int idles_ = 0;
  std::uint64_t longestRest_ = UINT64_MAX;
  std::uint64_t heardUntil_ = 0;
  std::uint64_t owedFrameMicros_ = 0;
};

}  // namespace orvesta::driver
