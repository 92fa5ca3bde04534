#include "driver/RenderCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "driver/PartFileCleanup.h"
#include "driver/PlayList.h"
#include "driver/ProgramExit.h"
#include "frontend/VisibleText.h"
#include "sound/TickRenderer.h"
#include "sound/device/SoundFile.h"

namespace orvesta::driver {

namespace {

namespace fs = std::filesystem;

// Ticks are gathered into blocks this long before they go to the file, so the encoder is
// called a few times a second of song rather than fifty.
constexpr int kBlockFrames = 32768;
constexpr int kBarWidth = 40;

// A bar of how far through the order list the song is. It is drawn again only when it
// changes, and cleared at the end so the terminal's next line starts clean.
class ProgressBar {
 public:
  ProgressBar(std::FILE* stream, int positions) : stream_(stream), positions_(positions) {}

  void Show(int position) {
    if (stream_ == nullptr || positions_ <= 0) return;
    const int filled = std::min(kBarWidth, position * kBarWidth / positions_);
    if (filled == shown_) return;
    shown_ = filled;
    std::fprintf(stream_, "\r[%s%s] %3d%%",
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kBarWidth - filled), ' ').c_str(),
                 filled * 100 / kBarWidth);
    std::fflush(stream_);
  }
  void Clear() {
    if (stream_ == nullptr || shown_ < 0) return;
    std::fprintf(stream_, "\r%*s\r", kBarWidth + 8, "");
    std::fflush(stream_);
    shown_ = -1;
  }

 private:
  std::FILE* stream_;
  int positions_;
  int shown_ = -1;
};

std::string CannotBeWritten(int error) {
  return std::string("cannot be written (") + std::strerror(error) + ")";
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where the frames go. A file is written under a part name beside it and renamed over it
// only once it is whole, so an existing file stays as it was until then, and a render that
// fails or is ended by a signal leaves nothing behind (one killed outright leaves its part,
// which the next render of the same name clears). A pipe, a FIFO or a device is written as
// the song renders.
class RenderOutput {
 public:
  RenderOutput() = default;
  RenderOutput(const RenderOutput&) = delete;
  RenderOutput& operator=(const RenderOutput&) = delete;
  ~RenderOutput() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
    if (!part_.empty()) ::unlink(part_.c_str());
  }

  // The message after "OUT: " when it cannot be opened; empty when it is.
  std::string Open(const std::string& name, const fs::path& modulePath, const struct stat& module,
                   std::ostream& notes) {
    const std::string itself = "is the module being rendered (" +
                               frontend::VisibleText(modulePath.string()) +
                               "): give the sound file another name";
    if (name == "-") return OpenStandardOutput(module, itself);
    struct stat existing {};
    if (::stat(name.c_str(), &existing) != 0) {
      if (errno != ENOENT) return CannotBeWritten(errno);
      // A new file (or a link to one not there yet, which is then made in the link's place).
      return OpenPart(fs::path(name), nullptr);
    }
    // stat follows every link, so a symbolic or hard link to the module is caught here too.
    if (SameFile(existing, module)) return itself;
    if (S_ISDIR(existing.st_mode)) return CannotBeWritten(EISDIR);
    if (S_ISREG(existing.st_mode)) {
      // A file we may not write stays ours not to write, though the folder would let us
      // replace it.
      if (::access(name.c_str(), W_OK) != 0) return CannotBeWritten(errno);
      // Through a link, the file it names is replaced and the link kept.
      std::error_code error;
      const fs::path target = fs::canonical(name, error);
      if (error) return CannotBeWritten(error.value());
      return OpenPart(target, &existing);
    }
    if (S_ISFIFO(existing.st_mode)) return OpenFifo(name, notes);
    // A device (/dev/null, a sound device): written to as it is.
    fd_ = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return CannotBeWritten(errno);
    ownsFd_ = true;
    return {};
  }

  int Fd() const { return fd_; }

  // The whole file in place under its own name. False (and errno) when that fails; the part
  // is removed either way.
  bool Complete() {
    if (part_.empty()) return true;
    const bool done = ::fsync(fd_) == 0 && ::close(std::exchange(fd_, -1)) == 0 &&
                      ::rename(part_.c_str(), target_.c_str()) == 0;
    const int error = errno;
    if (done) part_.clear();
    cleanup_.reset();
    errno = error;
    return done;
  }

 private:
  std::string OpenStandardOutput(const struct stat& module, const std::string& itself) {
    fd_ = STDOUT_FILENO;
    struct stat out {};
    // `>> FILE` (the shell's `>` has already emptied it, which nobody can undo).
    if (::fstat(fd_, &out) == 0 && SameFile(out, module)) return itself;
    return {};
  }

  // `existing` is the file the part will replace, if any: its owner and permissions carry
  // over (the owner only where we may give it, as root).
  std::string OpenPart(const fs::path& target, const struct stat* existing) {
    target_ = target;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string fileName = target.filename().string();
    RemoveStaleParts(folder, {fileName});
    const fs::path part = folder / ("." + fileName + ".part-" + std::to_string(::getpid()));
    cleanup_.emplace(part);
    // Ours alone: a name already there (a run of ours before, under the same process number)
    // is not written through.
    ::unlink(part.c_str());
    fd_ = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                 existing != nullptr ? existing->st_mode & 07777 : 0666);
    if (fd_ < 0) {
      const int error = errno;
      cleanup_.reset();
      return CannotBeWritten(error);
    }
    ownsFd_ = true;
    part_ = part;
    if (existing != nullptr) {
      // The umask had its say over the permissions of a new file only. An owner that is not
      // ours to give (we are not root) leaves the file the user's, as any file the user writes.
      [[maybe_unused]] const bool ownerKept =
          ::fchown(fd_, existing->st_uid, existing->st_gid) == 0;
      ::fchmod(fd_, existing->st_mode & 07777);
    }
    return {};
  }

  // A FIFO is a pipe with a name: streamed, once something reads it. Like any program
  // writing into one, the render waits for its reader, and says so; the ending signals end
  // the wait as they end the render.
  std::string OpenFifo(const std::string& name, std::ostream& notes) {
    fd_ = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0 && errno == ENXIO) {
      notes << frontend::VisibleText(name) + ": waiting for a program to read it\n";
      notes.flush();
      do {
        fd_ = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
      } while (fd_ < 0 && errno == EINTR);
    }
    if (fd_ < 0) return CannotBeWritten(errno);
    ownsFd_ = true;
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    return {};
  }

  int fd_ = -1;
  bool ownsFd_ = false;
  fs::path target_;
  fs::path part_;
  std::optional<PartFileCleanup> cleanup_;
};

// While frames go out, SIGPIPE is held back, so that a reader that has gone shows as a
// failed write and the progress bar can be cleared first. Then the render ends as any
// program in a pipeline does when its reader goes: by SIGPIPE, which shells report as
// status 141 and print nothing for. A caller that had SIGPIPE ignored gets status 1.
class HeldBrokenPipe {
 public:
  HeldBrokenPipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~HeldBrokenPipe() {
    Drain();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  HeldBrokenPipe(const HeldBrokenPipe&) = delete;
  HeldBrokenPipe& operator=(const HeldBrokenPipe&) = delete;

  // Returns only when SIGPIPE is ignored or caught, with the status to end with.
  int EndAsTheSignalWould() {
    struct sigaction action {};
    sigaction(SIGPIPE, nullptr, &action);
    if (action.sa_handler == SIG_DFL && !sigismember(&previous_, SIGPIPE)) {
      pthread_sigmask(SIG_UNBLOCK, &pipe_, nullptr);  // the pending SIGPIPE ends us here
      raise(SIGPIPE);
    }
    return kExitFailure;
  }

 private:
  void Drain() {
    const timespec none{};
    while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
    }
  }

  sigset_t pipe_;
  sigset_t previous_;
};

}  // namespace

int RunRender(const RenderRequest& request) {
  std::ostream& problems = *request.problems;
  std::unique_ptr<sound::s3m::Module> module;
  if (const std::string problem = LoadPlayFile(request.module, module); !problem.empty()) {
    problems << frontend::VisibleText(request.module.string()) << ": " << problem << '\n';
    return kExitFailure;
  }
  std::unique_ptr<sound::TickRenderer> renderer;
  if (const sound::SoundError error =
          sound::TickRenderer::Create(*module, {.leadIn = false, .rules = request.rules}, renderer);
      error != sound::SoundError::kOk) {
    problems << frontend::VisibleText(request.module.string()) << ": "
             << sound::SoundErrorMessage(error) << '\n';
    return kExitFailure;
  }
  const auto fail = [&](const std::string& problem) {
    problems << frontend::VisibleText(request.output) << ": " << problem << '\n';
    return kExitFailure;
  };
  struct stat moduleFile {};
  if (::stat(request.module.c_str(), &moduleFile) != 0) {
    return fail("cannot be checked against the module (" + std::string(std::strerror(errno)) + ")");
  }
  HeldBrokenPipe heldPipe;
  RenderOutput output;
  if (const std::string problem = output.Open(request.output, request.module, moduleFile, problems);
      !problem.empty()) {
    return fail(problem);
  }
  std::string error;
  const std::unique_ptr<sound::device::SoundFile> file = sound::device::SoundFile::Create(
      output.Fd(),
      request.output == "-" ? sound::device::SoundFileFormat::kWav
                            : sound::device::SoundFileFormatOf(request.output),
      error);
  if (!file) return fail(error);

  ProgressBar bar(request.progress, module->songLength);
  std::vector<std::int16_t> block(2 *
                                  static_cast<std::size_t>(kBlockFrames + sound::kMaxTickFrames));
  int blockFrames = 0;
  const std::int64_t longestFrames = std::int64_t{request.longestSeconds} * sound::kSampleRate;
  std::int64_t songFrames = 0;
  sound::TickStatus status;
  bool written = true;
  bool cut = false;
  while (written) {
    const int frames = renderer->RenderTick(block.data() + 2 * blockFrames, status);
    // The song ends with the first tick whose loop count is 1, its last tick, which is heard
    // in full as the reference players render it.
    const bool last = renderer->SongEnded();
    cut = !last && songFrames >= longestFrames;
    const bool ended = last || cut;
    if (!cut) {
      blockFrames += frames;
      songFrames += frames;
      bar.Show(status.status.position);
    }
    if (blockFrames > 0 && (ended || blockFrames >= kBlockFrames)) {
      written = file->Write(block.data(), blockFrames, error);
      blockFrames = 0;
    }
    if (ended) break;
  }
  bar.Clear();
  written = written && file->Finish(error);
  if (file->ReaderGone()) return heldPipe.EndAsTheSignalWould();
  if (!written) return fail(error);
  if (!output.Complete()) return fail(CannotBeWritten(errno));
  if (cut) {
    problems << frontend::VisibleText(request.module.string())
             << ": the song is still playing after " << request.longestSeconds
             << " s (it may loop for ever): the first " << request.longestSeconds
             << " s are written\n";
  }
  return 0;
}

}  // namespace orvesta::driver
