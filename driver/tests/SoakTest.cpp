// The soak run: the disk with its six demo songs on the headless front end and a hand-advanced
// device, every song played through the menu to its own end, three rounds, then Esc. After
// each round the menu must look exactly as it did at a fresh start: text memory, palette and
// highlight. Under the sanitize preset the leak checker runs at the end of the process, so a
// playback that leaves anything behind fails here.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "catalogue/SongCatalogue.h"
#include "driver/Program.h"
#include "driver/demo_songs/SongFile.h"
#include "driver/demo_songs/Songs.h"
#include "frontend/Headless.h"
#include "sound/device/ManualAudioDevice.h"
#include "testsupport/ScratchFolder.h"

namespace orvesta::driver {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 3;
using screen::ascii::kEnter;
using screen::ascii::kEsc;
constexpr unsigned kFirstSongRow = 4;
// The songs last about a minute and a half; this bounds a disk that never gives the menu back.
constexpr int kIdleLimit = 5'000'000;
// Each demo song plays for 75 to 95 seconds: a playback much shorter did not reach its end.
constexpr std::uint64_t kShortestSongMicroseconds = 70'000'000;

// What the menu shows: the page, the colours and where the highlight is.
struct MenuLook {
  std::array<std::uint8_t, screen::kTextMemoryBytes> textMemory{};
  std::array<screen::DacColour, 256> dac{};
  std::array<std::uint8_t, 16> attributeRegisters{};
  int rows = 0;
  int selectedRow = 0;
};

class SoakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path& folder = scratch_.Path();
    for (const demo_songs::Song& song : demo_songs::ComposeAllSongs()) {
      const demo_songs::SongFileResult file = demo_songs::BuildSongFile(song);
      ASSERT_TRUE(file.Ok()) << file.error;
      std::ofstream(folder / song.fileName, std::ios::binary)
          .write(reinterpret_cast<const char*>(file.bytes.data()),
                 static_cast<std::streamsize>(file.bytes.size()));
    }
  }
  const fs::path& Folder() const { return scratch_.Path(); }

  MenuLook Look() const {
    const screen::VgaText& vga = program_->Display();
    return {vga.textMemory, vga.dac, vga.attributeRegisters, vga.rows, program_->SelectedRow()};
  }
  // The menu loop waiting for a key: the highlight drawn (the start-up fades and the loading
  // message show none) and no song open.
  bool InMenu() const {
    const screen::VgaText& vga = program_->Display();
    return vga.rows == 25 && program_->Sound().Device() == nullptr &&
           vga.AttributeAt(40, program_->SelectedRow() - 1) == 0x70;
  }
  // The playing time on the menu row, "1:3O" read as 90 seconds.
  int MenuSeconds(int row) const {
    const screen::VgaText& vga = program_->Display();
    std::string line;
    for (int column = 0; column < screen::kColumns; ++column) {
      const char c = static_cast<char>(vga.CharacterAt(column, row - 1));
      line += c == 'O' ? '0' : c;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon < 2) return -1;
    const std::size_t start = line.find_last_not_of("0123456789", colon - 1) + 1;
    return std::stoi(line.substr(start, colon - start)) * 60 + std::stoi(line.substr(colon + 1, 2));
  }
  bool KeysTaken() const {
    return program_->Display().keyboard.empty() && !program_->Display().scanCodePending;
  }

  // The listener hears as much as the clock moved: every rest lasts as long as the text
  // layer asks, and the device renders those frames.
  void HearUpToTheClock() {
    const std::uint64_t now = clock_.microseconds;
    if (program_->Sound().Device() != nullptr) {
      owed_ += (now - heardUntil_) * sound::kSampleRate;
      device_->Advance(static_cast<int>(owed_ / 1'000'000));
      owed_ %= 1'000'000;
    }
    heardUntil_ = now;
  }

  // One step of the script at each rest in the menu: note the fresh look, start the next
  // song, and at the end of a round compare; after the last round, Esc.
  void OnMenuRest() {
    if (leaving_) return;  // the closing fade polls the keys too
    if (songStartedAt_) {
      const std::uint64_t played = clock_.microseconds - *songStartedAt_;
      EXPECT_GE(played, kShortestSongMicroseconds)
          << "song " << songsPlayed_ << " of round " << rounds_ + 1 << " ended early";
      // The menu tells how long the song plays: the whole seconds of what was heard, give or
      // take the second the loading and the last pass take.
      const int shown = MenuSeconds(program_->SelectedRow());
      EXPECT_NEAR(static_cast<double>(played) / 1e6, shown + 0.5, 1.5)
          << "song " << songsPlayed_ << ": the menu's time against the time it played";
      songStartedAt_.reset();
    }
    if (!fresh_) {
      fresh_ = Look();
      ASSERT_EQ(fresh_->selectedRow, static_cast<int>(kFirstSongRow));
    }
    if (songsPlayed_ == catalogue::kSongCount) {
      // Down from the last song wraps the highlight to the first, where a fresh start has it.
      frontEnd_.PushExtendedKey(screen::scan::kDown);
      songsPlayed_ = 0;
      roundEnding_ = true;
      return;
    }
    if (roundEnding_) {
      roundEnding_ = false;
      ++rounds_;
      SCOPED_TRACE(testing::Message() << "after round " << rounds_);
      const MenuLook look = Look();
      EXPECT_EQ(look.textMemory, fresh_->textMemory) << "the menu page";
      EXPECT_EQ(look.dac, fresh_->dac) << "the palette";
      EXPECT_EQ(look.attributeRegisters, fresh_->attributeRegisters);
      EXPECT_EQ(look.rows, fresh_->rows);
      EXPECT_EQ(look.selectedRow, fresh_->selectedRow) << "the highlight";
      if (rounds_ == kRounds) {
        frontEnd_.PushKey(kEsc);
        leaving_ = true;
        return;
      }
    }
    if (songsPlayed_ > 0) frontEnd_.PushExtendedKey(screen::scan::kDown);
    frontEnd_.PushKey(kEnter);
    songStartedAt_ = clock_.microseconds;
    ++songsPlayed_;
  }

  void OnIdle() {
    clock_.Advance(std::max<std::uint64_t>(frontEnd_.LastIdleTimeout(), 1));
    HearUpToTheClock();
    if (++idles_ == kIdleLimit) frontEnd_.RequestBreakAfterFrames(0);
    if (InMenu() && KeysTaken()) OnMenuRest();
  }

  testsupport::ScratchFolder scratch_{"soak"};
  screen::ManualClock clock_;
  frontend::HeadlessFrontEnd frontEnd_;
  std::unique_ptr<Program> program_;
  sound::device::ManualAudioDevice* device_ = nullptr;
  std::uint64_t heardUntil_ = 0;
  std::uint64_t owed_ = 0;
  std::optional<MenuLook> fresh_;
  int songsPlayed_ = 0;
  bool roundEnding_ = false;
  bool leaving_ = false;
  std::optional<std::uint64_t> songStartedAt_;
  int rounds_ = 0;
  int idles_ = 0;
};

TEST_F(SoakTest, EveryDemoSongToItsEndThreeTimesThenEsc) {
  frontEnd_.onIdle = [this] { OnIdle(); };
  ProgramEnvironment environment{
      .frontEnd = frontEnd_, .clock = clock_, .songFolder = Folder(), .measureMenuTimes = true};
  environment.audioDeviceFactory = [this] {
    auto device = std::make_unique<sound::device::ManualAudioDevice>();
    device_ = device.get();
    return device;
  };
  program_ = std::make_unique<Program>(std::move(environment));
  EXPECT_EQ(program_->Run(), 0) << "the farewell, not the break key of the idle bound";
  EXPECT_EQ(rounds_, kRounds);
  EXPECT_LT(idles_, kIdleLimit);
  ASSERT_EQ(frontEnd_.ConsoleLines().size(), 1u);
  EXPECT_EQ(frontEnd_.ConsoleLines()[0].text, "Thanks for listening Orvesta...");
}

}  // namespace
}  // namespace orvesta::driver
