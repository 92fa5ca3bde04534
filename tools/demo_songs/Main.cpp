// orvesta-demo-songs DIR: composes the six demo songs and writes their module files into DIR.
// orvesta-demo-songs --list: the file name and size of each of the disk's six songs, one song
// a line, so scripts look for the songs the disk looks for.
// orvesta-demo-songs --help, --version: what they say everywhere.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/SongCatalogue.h"
#include "driver/demo_songs/SongFile.h"
#include "driver/demo_songs/Songs.h"
#include "frontend/VisibleText.h"

namespace {

constexpr const char* kUsage =
    "usage: orvesta-demo-songs [--] DIR\n"
    "       orvesta-demo-songs --list\n"
    "Writes the disk's six songs (KELVRANE.S3M ... ABOVE.S3M) into DIR, or lists\n"
    "the file name and size in bytes of each.\n"
    "  --list       list the songs the disk looks for\n"
    "  --help, -h   show this text\n"
    "  --version    show the version\n"
    "A DIR whose name starts with a dash follows --.\n";

int UsageError(const std::string& why) {
  std::fprintf(stderr, "orvesta-demo-songs: %s\n%s", why.c_str(), kUsage);
  return 2;
}

int Print(const char* text) {
  std::fputs(text, stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int ListSongs() {
  for (const orvesta::catalogue::SongEntry& song : orvesta::catalogue::SongCatalogue) {
    std::printf("%.*s %u\n", static_cast<int>(song.fileName.size()), song.fileName.data(),
                static_cast<unsigned>(song.expectedSize));
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

int WriteSongs(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "orvesta-demo-songs: %s is not a directory\n",
                 orvesta::frontend::VisibleText(dir.string()).c_str());
    return 1;
  }
  for (const auto& song : orvesta::driver::demo_songs::ComposeAllSongs()) {
    const auto file = orvesta::driver::demo_songs::BuildSongFile(song);
    if (!file.Ok()) {
      std::fprintf(stderr, "orvesta-demo-songs: %s: %s\n", song.fileName.c_str(),
                   file.error.c_str());
      return 1;
    }
    if (!WriteFile(dir / song.fileName, file.bytes)) {
      std::fprintf(stderr, "orvesta-demo-songs: cannot write %s\n",
                   orvesta::frontend::VisibleText((dir / song.fileName).string()).c_str());
      return 1;
    }
    std::printf("%s  %zu bytes  \"%s\"\n", song.fileName.c_str(), file.bytes.size(),
                song.title.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // A lone option is done at once; any other word that starts with a dash is a mistake, never
  // the name of a folder to fill with songs.
  if (arguments.size() == 1) {
    const std::string& only = arguments[0];
    if (only == "--help" || only == "-h") return Print(kUsage);
    if (only == "--version") return Print("orvesta-demo-songs " ORVESTA_VERSION "\n");
    if (only == "--list") return ListSongs();
    if (only.starts_with('-') && only != "-") return UsageError("unknown option '" + only + "'");
    return WriteSongs(only);
  }
  if (arguments.size() == 2 && arguments[0] == "--") return WriteSongs(arguments[1]);
  return UsageError(arguments.empty() ? "no folder given" : "give one folder, or one option");
}
