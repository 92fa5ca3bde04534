/*
 * Plays a module on a device that is advanced by hand and prints one JSON line for each new tick
 * number the player reports. DumpStatus loads the file, makes a player and moves the device on in
 * short steps; after each step it reads the status at the device's frame count, and on a new tick
 * the pannings too. PlayerStatusJson turns both into a line, nesting one object per channel. A
 * load or player error returns 1 before anything is printed.
 */
#include "tools/modinfo/StatusDump.h"

#include <memory>

#include "frontend/VisibleText.h"
#include "sound/Player.h"
#include "sound/device/ManualAudioDevice.h"
#include "tools/modinfo/JsonLine.h"
#include "tools/modinfo/ModInfo.h"

namespace orvesta::tools {
namespace {

// A tick lasts at least 432 frames (tempo 255), so steps this short never pass one over.
constexpr int kStepFrames = 64;

std::string ChannelJson(const sound::ChannelStatus& channel, std::int16_t panning) {
  return JsonLine()
      .Add("rowFlags", channel.rowFlags)
      .Add("note", channel.note)
      .Add("instrument", channel.instrument)
      .Add("volume", channel.volume)
      .Add("command", channel.command)
      .Add("infoByte", channel.infoByte)
      .Add("volumeBar", channel.volumeBar)
      .Add("commandName", channel.commandName)
      .Add("panning", panning)
      .Text();
}

}  // namespace

std::string PlayerStatusJson(const sound::PlayerStatus& status,
                             const std::array<std::int16_t, sound::kMaxChannels>& panning) {
  // JsonLine has no Add for a list of objects, so the array is joined here and goes in through
  // AddRaw; Add would quote it as a string.
  std::string channels = "[";
  for (int c = 0; c < status.channelCount && c < sound::kMaxChannels; ++c) {
    channels += (c == 0 ? "" : ",") + ChannelJson(status.channels[c], panning[c]);
  }
  channels += "]";
  return JsonLine()
      .Add("channelCount", status.channelCount)
      .Add("newRow", status.newRow)
      .Add("speed", status.speed)
      .Add("tempo", status.tempo)
      .Add("position", status.position)
      .Add("pattern", status.pattern)
      .Add("row", status.row)
      .Add("loopCount", status.loopCount)
      .AddRaw("channels", channels)
      .Text();
}

int DumpStatus(const std::filesystem::path& file, std::ostream& out, std::ostream& err,
               int longestMinutes) {
  // Widened first, so the whole product is worked out in 64 bits.
  const std::uint64_t longestFrames =
      static_cast<std::uint64_t>(longestMinutes) * 60 * sound::kSampleRate;
  std::unique_ptr<sound::s3m::Module> module;
  std::string problem;
  if (LoadModuleAsTheDiskDoes(file, module, problem) != sound::SoundError::kOk) {
    err << frontend::VisibleText(problem) << '\n';
    return 1;
  }
  // Declared after the module it is made from and before the device that gets its raw pointer, so
  // it is destroyed after the device and before the module.
  std::unique_ptr<sound::Player> player;
  if (const sound::SoundError error = sound::Player::Create(*module, player);
      error != sound::SoundError::kOk) {
    err << "orvesta-modinfo: " << frontend::VisibleText(file.string()) << ": "
        << sound::SoundErrorLine(error) << '\n';
    return 1;
  }
  sound::device::ManualAudioDevice device;
  device.Open();
  device.Attach(player.get());
  sound::PlayerStatus status;
  std::array<std::int16_t, sound::kMaxChannels> panning{};
  // Starting at 0 means that nothing is printed while ReadStatus still returns 0.
  std::uint64_t lastTick = 0;
  // Output that can no longer be written ends the run early; the caller reports it.
  while (status.loopCount < 1 && device.FramesPlayed() < longestFrames && out) {
    device.Advance(kStepFrames);
    const std::uint64_t tick = player->ReadStatus(device.FramesPlayed(), status);
    // A 432-frame tick spans 6 or 7 steps of 64 frames, but gets one line.
    if (tick == lastTick) {
      continue;
    }
    lastTick = tick;
    for (int c = 0; c < status.channelCount && c < sound::kMaxChannels; ++c) {
      panning[c] = player->ChannelPanning(device.FramesPlayed(), c);
    }
    // The tick that first shows loopCount 1 is printed too, since the loop tests it afterwards.
    out << PlayerStatusJson(status, panning) << "\n";
  }
  device.Close();
  // Cut, not ended: whoever reads the lines must not take them for the whole song.
  if (status.loopCount < 1 && out) {
    err << "orvesta-modinfo: " << frontend::VisibleText(file.string())
        << ": the song is still playing after " << longestMinutes
        << " minutes (it may loop for ever): its status stops there\n";
  }
  // A run cut at the time limit also returns 0; only the message tells.
  return 0;
}

}  // namespace orvesta::tools
