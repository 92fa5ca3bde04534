/*
 * Puts the disk's demo songs into a folder of the user's cache, writing only those that are not
 * there yet. DemoSongFolder picks the folder from the environment, ComposeDemoSongs builds the
 * files in memory, and PrepareDemoSongs makes the folder, clears leftover parts, looks up each
 * catalogue entry and calls the composer it was given only when a song is missing. Files already
 * present are never replaced: one that fails the check earns a note, while a failure to compose or
 * write ends the work with an error.
 */
#include "driver/DemoSongs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "catalogue/SongCatalogue.h"
#include "driver/PartFileCleanup.h"
#include "driver/SongFiles.h"
#include "driver/demo_songs/SongFile.h"
#include "driver/demo_songs/Songs.h"

namespace orvesta::driver {
namespace {

namespace fs = std::filesystem;

// An unset, an empty and a relative value all count as no value, so the caller can move on to its
// next choice.
std::optional<fs::path> AbsolutePathFrom(const std::function<const char*(const char*)>& environment,
                                         const char* name) {
  const char* value = environment(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::string SystemError(int number) {
  return std::error_code(number, std::generic_category()).message();
}

// write() may accept fewer bytes than asked: if 600 of 1000 go out, the next call starts at byte
// 600 with 400 left. On false, errno holds the reason for the caller.
bool WriteAll(int descriptor, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    // A count of zero sets no errno, so one is supplied; otherwise the caller would report a stale
    // reason.
    if (count == 0) errno = EIO;
    if (count <= 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

// Makes every missing folder on the way to `folder` with mode 0700, as the XDG base-directory
// rules ask of folders a program makes in the user's cache. Folders already there keep theirs.
bool MakeFolders(const fs::path& folder, std::string& error) {
  fs::path path;
  for (const fs::path& part : folder) {
    path /= part;
    // Goes from the root down, "/", "/home", "/home/u", since mkdir makes one level at a time.
    // EEXIST is also given for a plain file of that name, hence the directory check after the
    // loop.
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) continue;
    error = SystemError(errno);
    return false;
  }
  std::error_code statusError;
  if (!fs::is_directory(folder, statusError)) {
    error = SystemError(ENOTDIR);
    return false;
  }
  return true;
}

// kNameTaken is kept apart from kFailed because a target that already exists may be a good copy
// from another run.
enum class Placed { kWritten, kNameTaken, kFailed };

// Writes the whole file under a temporary name beside it, flushed to disk, then links it to its
// own name; link() never replaces what is already there. On kFailed, `error` says why.
Placed PlaceNewFile(const fs::path& target, const std::vector<std::uint8_t>& bytes,
                    std::string& error) {
  // The part sits in the target's own folder because link() cannot cross file systems. The process
  // number keeps simultaneous runs apart: "A.S3M" in process 812 becomes ".A.S3M.part-812".
  const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".part-" +
                                                     std::to_string(::getpid()));
  // Interrupted now, the run leaves no part behind.
  const PartFileCleanup cleanup(temporary);
  ::unlink(temporary.c_str());  // a leftover of an earlier run that had this process number
  // O_EXCL makes the open fail if the name exists after all, so no other file is written into. The
  // umask narrows mode 0666.
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    error = SystemError(errno);
    return Placed::kFailed;
  }
  // Keeps the first errno, because the close below must run in every case and could overwrite it.
  int failure = 0;
  if (!WriteAll(descriptor, bytes)) {
    failure = errno;
  } else if (::fsync(descriptor) != 0) {
    failure = errno;
  }
  // A close can report a late write error, so it counts as a failure too, but does not displace an
  // earlier one.
  if (::close(descriptor) != 0 && failure == 0) failure = errno;
  Placed placed = Placed::kWritten;
  // The target name appears only once the content is written, synced and closed, so other runs
  // never see a half-written song under it.
  if (failure != 0) {
    error = SystemError(failure);
    placed = Placed::kFailed;
  } else if (::link(temporary.c_str(), target.c_str()) != 0) {
    if (errno == EEXIST) {
      placed = Placed::kNameTaken;
    } else {
      error = SystemError(errno);
      placed = Placed::kFailed;
    }
  }
  ::unlink(temporary.c_str());
  // After a successful link both names meant the same file, so dropping the temporary one leaves
  // the song in place.
  return placed;
}

// Gives 0 for a name the catalogue lacks. PrepareDemoSongs asks only about names taken from the
// missing list, which come from the catalogue.
std::uint32_t ExpectedSize(std::string_view fileName) {
  for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
    if (song.fileName == fileName) return song.expectedSize;
  }
  return 0;
}

}  // namespace

std::optional<fs::path> DemoSongFolder(const std::function<const char*(const char*)>& environment,
                                       std::string& error) {
  // With XDG_CACHE_HOME set to "/tmp/c" the folder is "/tmp/c/orvesta/demo-songs". HOME is
  // consulted only when this variable gives no absolute path.
  if (auto cache = AbsolutePathFrom(environment, "XDG_CACHE_HOME")) {
    return *cache / "orvesta" / "demo-songs";
  }
  if (auto home = AbsolutePathFrom(environment, "HOME")) {
    return *home / ".cache" / "orvesta" / "demo-songs";
  }
  error = "no folder for the demo songs: neither XDG_CACHE_HOME nor HOME is an absolute path";
  return std::nullopt;
}

// All or nothing: the first song that cannot be built empties the result and is named in `error`.
std::vector<DemoSongFile> ComposeDemoSongs(std::string& error) {
  std::vector<DemoSongFile> files;
  for (const demo_songs::Song& song : demo_songs::ComposeAllSongs()) {
    demo_songs::SongFileResult file = demo_songs::BuildSongFile(song);
    if (!file.Ok()) {
      error = song.fileName + ": " + file.error;
      return {};
    }
    files.push_back({song.fileName, std::move(file.bytes)});
  }
  return files;
}

DemoSongsResult PrepareDemoSongs(const fs::path& folder, const DemoSongComposer& compose) {
  DemoSongsResult result;
  const std::string cannotWrite = "cannot write the demo songs into " + folder.string() + ": ";
  std::string folderError;
  if (!MakeFolders(folder, folderError)) {
    result.error = cannotWrite + folderError;
    return result;
  }
  // Parts of runs that ended without cleaning up (killed outright, the machine gone down).
  std::vector<std::string> names;
  for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
    names.emplace_back(song.fileName);
  }
  RemoveStaleParts(folder, names);

  std::vector<std::string_view> missing;
  for (const catalogue::SongEntry& song : catalogue::SongCatalogue) {
    const auto file = FindSongFile(folder, song.fileName, song.expectedSize);
    if (!file) {
      // Only absent songs go on this list. A present file that fails the check gets a note instead
      // and is therefore never written over.
      missing.push_back(song.fileName);
    } else if (!SongFilePasses(file, song.expectedSize)) {
      result.notes.push_back(file->string() +
                             " is not a demo song of this disk; it is left as it is (delete it to "
                             "have the song written again)");
    }
  }
  // Spares the composing on later starts; the result may still carry notes.
  if (missing.empty()) return result;

  std::string composeError;
  const std::vector<DemoSongFile> composed = compose(composeError);
  // Failure is judged by the text and not by an empty list, so a composer has to fill in its
  // error.
  if (!composeError.empty()) {
    result.error = "cannot compose the demo songs: " + composeError;
    return result;
  }
  for (const DemoSongFile& file : composed) {
    // The composer may return songs that are already there; those are passed over.
    if (std::find(missing.begin(), missing.end(), file.fileName) == missing.end()) continue;
    const fs::path target = folder / file.fileName;
    std::string writeError;
    switch (PlaceNewFile(target, file.bytes, writeError)) {
      case Placed::kWritten:
        ++result.written;
        break;
      case Placed::kNameTaken:
        // Another start of the disk may have written the song a moment ago; anything else
        // under its name is left to the check.
        if (!SongFilePasses(FindSongFile(folder, file.fileName, ExpectedSize(file.fileName)),
                            ExpectedSize(file.fileName))) {
          result.notes.push_back(target.string() + " is not a song file; it is left as it is");
        }
        break;
      case Placed::kFailed:
        // Songs placed before the failure stay and remain counted in `written`; a later start
        // finds them and writes only the rest.
        result.error = cannotWrite + writeError;
        return result;
    }
  }
  return result;
}

}  // namespace orvesta::driver
