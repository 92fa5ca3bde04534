#include "driver/PlayList.h"

#include <memory>
#include <system_error>

#include "driver/ModuleSong.h"
#include "frontend/VisibleText.h"
#include "sound/SoundSystem.h"

namespace orvesta::driver {

std::string CheckPlayFile(const std::filesystem::path& path, PlaybackSong& song) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return "no such file";
  if (error) return error.message();
  if (status.type() == std::filesystem::file_type::directory) return "is a directory";
  // A device or a pipe could block or never end; only what a tracker saves is played.
  if (status.type() != std::filesystem::file_type::regular) return "not a regular file";

  // Loaded as its playback will load it, so a file the player library refuses is skipped here
  // instead of ending the whole list with a sound error when its turn comes.
  sound::SoundSystem loader(sound::AudioDeviceFactory{});
  std::unique_ptr<sound::Module> module;
  switch (loader.LoadModule(path, module)) {
    case sound::SoundError::kOk:
      break;
    case sound::SoundError::kFileDoesNotExist:
      return "no such file";
    case sound::SoundError::kUnableToOpenFile:
      return "cannot be opened";
    case sound::SoundError::kUnableToReadFile:
      return "cannot be read";
    default:
      return "not an S3M module";
  }
  song = ModuleSong(*module, path);
  song.module = std::move(module);
  return {};
}

namespace {

// What a module holds in memory: its file's bytes and the patterns unpacked from them.
std::size_t ModuleBytes(const sound::Module& module) {
  return module.fileBytes.size() + module.patterns.size() * sizeof(sound::Pattern);
}

}  // namespace

std::string ReadAtItsTurn(PlaybackSong& song) {
  if (song.module) return {};
  const std::filesystem::path file = song.file;
  return CheckPlayFile(file, song);
}

PlayList CheckPlayList(std::span<const std::string> fileNames, std::ostream& problems,
                       std::size_t keptBytes) {
  PlayList list;
  std::size_t kept = 0;
  for (const std::string& name : fileNames) {
    PlaybackSong song;
    const std::string problem = CheckPlayFile(name, song);
    if (problem.empty()) {
      const std::size_t bytes = ModuleBytes(*song.module);
      if (bytes <= keptBytes - kept) {
        kept += bytes;
      } else {
        song.module.reset();
      }
      list.songs.push_back(std::move(song));
    } else {
      problems << frontend::VisibleText(name) << ": " << problem << '\n';
      list.anySkipped = true;
    }
  }
  return list;
}

}  // namespace orvesta::driver
