#include "driver/PlayList.h"

#include <memory>
#include <system_error>

#include "driver/ModuleSong.h"
#include "frontend/VisibleText.h"
#include "sound/SoundSystem.h"

namespace orvesta::driver {

std::string LoadPlayFile(const std::filesystem::path& path,
                         std::unique_ptr<sound::s3m::Module>& module) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return "no such file";
  if (error) return error.message();
  if (status.type() == std::filesystem::file_type::directory) return "is a directory";
  // A device or a pipe could block or never end; only what a tracker saves is played.
  if (status.type() != std::filesystem::file_type::regular) return "not a regular file";

  // Loaded as its playback will load it, so a file the player refuses is skipped here
  // instead of ending the whole list with a sound error when its turn comes. The reader says
  // what is wrong ("damaged S3M module: ..."), so a refused file is named for its fault rather
  // than taken for some other kind of file.
  std::string reason;
  switch (sound::LoadPlayableModule(path, module, reason)) {
    case sound::SoundError::kOk:
      break;
    case sound::SoundError::kFileDoesNotExist:
      return "no such file";
    case sound::SoundError::kUnableToOpenFile:
      return "cannot be opened";
    case sound::SoundError::kUnableToReadFile:
      return "cannot be read";
    default:
      return reason.empty() ? "not an S3M module" : reason;
  }
  return {};
}

std::string CheckPlayFile(const std::filesystem::path& path, PlaybackSong& song) {
  std::unique_ptr<sound::s3m::Module> module;
  std::string problem = LoadPlayFile(path, module);
  if (problem.empty()) {
    song = ModuleSong(*module, path);
    song.module = std::move(module);
  }
  return problem;
}

namespace {

// What a module holds in memory: its file's bytes and the patterns unpacked from them.
std::size_t ModuleBytes(const sound::s3m::Module& module) {
  return module.fileBytes.size() + module.patterns.size() * sizeof(sound::s3m::Pattern);
}

}  // namespace

std::string ReadAtItsTurn(PlaybackSong& song) {
  if (song.module) return {};
  const std::filesystem::path file = song.file;
  // The name shown was settled beside the list's other names; it stays.
  const std::string shownName = song.fileName;
  std::string problem = CheckPlayFile(file, song);
  song.fileName = shownName;
  return problem;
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
  // Files whose names shorten alike are told apart as DOS would tell them apart.
  std::vector<std::string> baseNames;
  for (const PlaybackSong& song : list.songs) baseNames.push_back(song.file.filename().string());
  const std::vector<std::string> shown = DosFileNames(baseNames);
  for (std::size_t i = 0; i < list.songs.size(); ++i) list.songs[i].fileName = shown[i];
  return list;
}

}  // namespace orvesta::driver
