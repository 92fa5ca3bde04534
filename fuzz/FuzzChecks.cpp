#include "fuzz/FuzzChecks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>

#include "frontend/TerminalInput.h"
#include "screen/CrunchedScreen.h"
#include "screen/VgaText.h"
#include "sound/SoundSystem.h"
#include "sound/device/ManualAudioDevice.h"
#include "sound/s3m/S3mReader.h"

namespace orvesta::fuzz {
namespace {

// A broken rule is a finding like a crash: libFuzzer keeps the input that aborted.
void Require(bool holds, std::string_view rule) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(rule.size()), rule.data());
  std::abort();
}

// ---- Modules --------------------------------------------------------------------------------

// Steps of the hand-advanced device. Their sizes vary around one tick at tempo 125, so ticks
// are split across calls in every way and a few hundred of them are played.
constexpr int kPlaySteps = 300;
constexpr int kLongestStep = 1764;

void CheckModuleFacts(const sound::s3m::Module& module, std::size_t fileSize) {
  Require(module.songLength >= 1 && module.songLength <= module.orders.size(),
          "the song is one position or more of the order list");
  Require(module.channelCount >= 1 && module.channelCount <= sound::s3m::kS3mChannels,
          "one to 32 channels");
  Require(module.instruments.size() == module.instrumentCount &&
              module.instrumentUsed.size() == module.instrumentCount &&
              module.patterns.size() == module.patternCount,
          "one record per instrument and pattern");
  for (const sound::s3m::InstrumentInfo& instrument : module.instruments) {
    // ModPlug's 4-bit packing: a table of 16 steps, then two samples a byte.
    const std::size_t sampleBytes =
        instrument.pack == 4 ? 16u + (std::size_t{instrument.length} + 1) / 2
                             : ((instrument.flags & 4) ? 2u : 1u) *
                                   ((instrument.flags & 2) ? 2u : 1u) * instrument.length;
    Require(instrument.length == 0 || (instrument.dataOffset <= fileSize &&
                                       sampleBytes <= fileSize - instrument.dataOffset),
            "sample data lies inside the file");
    Require(instrument.loopBegin <= instrument.loopEnd && instrument.loopEnd <= instrument.length,
            "the loop lies inside the sample");
  }
}

void CheckStatus(const sound::PlayerStatus& status, const sound::s3m::Module& module) {
  // The player screen draws one row per channel of the status: the module's count.
  Require(status.channelCount == module.channelCount, "the status has the module's channels");
  Require(status.row < sound::s3m::kRowsPerPattern, "the row lies inside a pattern");
  Require(status.position < module.orders.size(), "the position lies inside the order list");
  for (const sound::ChannelStatus& channel : status.channels) {
    Require(channel.volume <= 63 && channel.volumeBar <= 63, "volumes and bars run 0..63");
    Require(channel.commandName != nullptr, "every channel has a command name");
  }
}

void WriteScratchFile(std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  Require(static_cast<bool>(out), "the scratch file is written");
}

// The program's controls during playback, chosen by the input's own bytes so that the
// fuzzer steers them too: order jumps (valid and not), master volume, channel silencing.
void SendControls(sound::SoundSystem& sound, const sound::s3m::Module& module,
                  std::uint8_t choice) {
  switch (choice >> 5) {
    case 0: {
      const int position = choice % (module.songLength + 1);
      const sound::SoundError error = sound.SetPlayPosition(position);
      Require((error == sound::SoundError::kOk) == (position < module.songLength),
              "a jump is taken exactly when it lands inside the song");
      break;
    }
    case 1:
      Require(sound.SetMasterVolume(choice & 0x3F) == sound::SoundError::kOk,
              "every volume 0..63 is taken");
      break;
    case 2:
      sound.SetChannelVolume(choice % module.channelCount, (choice & 1) ? 64 : 0);
      break;
    default:
      break;
  }
}

void PlayForAWhile(sound::SoundSystem& sound, sound::device::ManualAudioDevice& device,
                   const sound::s3m::Module& module, std::span<const std::uint8_t> bytes) {
  sound::PlayerStatus status;
  for (int step = 0; step < kPlaySteps; ++step) {
    const std::uint8_t choice = bytes[static_cast<std::size_t>(step) * 7919 % bytes.size()];
    SendControls(sound, module, choice);
    device.Advance(1 + (choice * 37 + step * 11) % kLongestStep);
    Require(sound.GetPlayerStatus(status) == sound::SoundError::kOk, "a playing song has a status");
    CheckStatus(status, module);
    std::int16_t panning = 0;
    for (int channel = 0; channel < module.channelCount; ++channel) {
      Require(sound.GetChannelPanning(channel, panning) == sound::SoundError::kOk,
              "every channel of the song has a panning");
    }
  }
}

}  // namespace

void CheckModuleBytes(std::span<const std::uint8_t> bytes,
                      const std::filesystem::path& scratchFile) {
  sound::s3m::Module read;
  const sound::SoundError readError = sound::s3m::ReadS3m(bytes, read);
  if (readError == sound::SoundError::kOk) CheckModuleFacts(read, bytes.size());

  WriteScratchFile(bytes, scratchFile);
  sound::device::ManualAudioDevice* device = nullptr;
  sound::SoundSystem sound([&device]() -> std::unique_ptr<sound::device::AudioDevice> {
    auto made = std::make_unique<sound::device::ManualAudioDevice>();
    device = made.get();
    return made;
  });
  Require(sound.SoundInit() == sound::SoundError::kOk && device != nullptr,
          "the hand-advanced device opens");
  std::unique_ptr<sound::s3m::Module> module;
  const sound::SoundError loadError = sound.LoadModule(scratchFile, module);
  if (readError != sound::SoundError::kOk) {
    Require(loadError != sound::SoundError::kOk, "the load refuses what our reader refuses");
  }
  if (loadError != sound::SoundError::kOk) {
    Require(module == nullptr, "a failed load hands out no module");
    return;
  }
  // Whatever passed the load must play: a refusal later would come after the player screen
  // is up, where the program can no longer end cleanly with the sound error.
  Require(sound.PlayModule(*module, 0) == sound::SoundError::kOk, "a module that loads plays");
  PlayForAWhile(sound, *device, *module, bytes);
  Require(sound.StopModule(*module) == sound::SoundError::kOk, "the song stops");
  Require(sound.FreeModule(module) == sound::SoundError::kOk && module == nullptr,
          "the module is freed");
  Require(sound.SoundClose() == sound::SoundError::kOk, "the sound system closes");
}

// ---- Crunched screens -----------------------------------------------------------------------

void CheckCrunchedScreen(std::span<const std::uint8_t> bytes) {
  // Made once: filling a fresh display cell by cell cost more than the painting.
  static const screen::VgaText before;
  screen::VgaText vga = before;
  screen::PaintCrunchedScreen(vga, screen::CrunchedScreen{bytes});
  // The decoder writes cells and nothing else: no mode, cursor or palette change.
  Require(vga.rows == before.rows && vga.fontHeight == before.fontHeight &&
              vga.cursorColumn == before.cursorColumn && vga.cursorRow == before.cursorRow &&
              vga.cursorStart == before.cursorStart && vga.dac == before.dac &&
              vga.attributeRegisters == before.attributeRegisters &&
              vga.dacGeneration == before.dacGeneration && vga.keyboard.empty(),
          "painting an image changes text memory only");
}

// ---- Terminal input -------------------------------------------------------------------------

void CheckEvents(const std::vector<frontend::TerminalInputEvent>& events, std::size_t& eventCount) {
  for (const frontend::TerminalInputEvent& event : events) {
    if (event.isBreak || event.report != frontend::TerminalReport::kNone) {
      Require(event.key.character == 0 && event.key.scanCode == 0,
              "a break or a terminal's answer carries no key");
      Require(!(event.isBreak && event.report != frontend::TerminalReport::kNone),
              "a break is no answer");
    } else {
      // A key (0, 0) would be read as an extended key whose scan code is 0.
      Require(event.key.character != 0 || event.key.scanCode != 0, "every key has a code");
    }
  }
  eventCount += events.size();
}

void CheckTerminalInput(std::span<const std::uint8_t> bytes) {
  frontend::TerminalInputDecoder decoder;
  frontend::TerminalTime now{0};
  std::size_t bytesFed = 0;
  std::size_t eventCount = 0;
  std::size_t next = 0;
  while (next < bytes.size()) {
    const std::uint8_t header = bytes[next++];
    const std::size_t length = std::min<std::size_t>(header & 0x0F, bytes.size() - next);
    // 0 to 75 ms between reads: the 30 ms timeout falls inside the range.
    now += std::chrono::milliseconds((header >> 4) * 5);
    const std::string_view chunk(reinterpret_cast<const char*>(bytes.data() + next), length);
    next += length;
    bytesFed += length;
    CheckEvents(decoder.Feed(chunk, now), eventCount);
    if (const auto deadline = decoder.Deadline()) {
      // Feed has settled whatever had timed out by now, so what is left ends later.
      Require(
          *deadline > now && *deadline <= now + frontend::TerminalInputDecoder::kSequenceTimeout,
          "an unfinished sequence times out within the timeout of its start");
      if (header & 0x80) {
        // The front end polls until the deadline and then settles the sequence.
        now = *deadline;
        CheckEvents(decoder.Expire(now), eventCount);
        Require(!decoder.Deadline().has_value(), "nothing is left unfinished after its deadline");
      }
    }
    // No byte ever turns into more than one key.
    Require(eventCount <= bytesFed, "at most one key per byte read");
  }
}

}  // namespace orvesta::fuzz
