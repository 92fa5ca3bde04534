#include "sound/device/SoundFile.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "sound/OutputFormat.h"

namespace orvesta::sound::device {

namespace {

bool EndsWithFlac(const std::string& path) {
  constexpr std::string_view kExtension = ".flac";
  if (path.size() < kExtension.size()) return false;
  return std::equal(kExtension.begin(), kExtension.end(), path.end() - kExtension.size(),
                    [](char a, char b) { return a == (b | 0x20); });
}

// A WAV file's header holds its length, so libsndfile goes back to it when the file is
// complete and cannot write one into a pipe. For a pipe the file is made in memory and
// handed on whole when it is finished.
struct MemoryFile {
  std::vector<unsigned char> bytes;
  sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const sf_count_t base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? file->position
                                               : static_cast<sf_count_t>(file->bytes.size());
  file->position = std::max<sf_count_t>(0, base + offset);
  return file->position;
}
sf_count_t MemoryRead(void* data, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(file->bytes.size());
  const sf_count_t read = std::clamp<sf_count_t>(size - file->position, 0, count);
  std::memcpy(data, file->bytes.data() + file->position, static_cast<std::size_t>(read));
  file->position += read;
  return read;
}
sf_count_t MemoryWrite(const void* data, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const auto end = static_cast<std::size_t>(file->position + count);
  if (end > file->bytes.size()) file->bytes.resize(end);
  std::memcpy(file->bytes.data() + file->position, data, static_cast<std::size_t>(count));
  file->position += count;
  return count;
}
sf_count_t MemoryTell(void* user) {
  return static_cast<MemoryFile*>(user)->position;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size, std::string& error) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = std::strerror(errno);
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

struct SoundFile::State {
  SNDFILE* file = nullptr;
  bool toPipe = false;
  MemoryFile memory;
  SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
};

SoundFile::SoundFile(std::unique_ptr<State> state) : state_(std::move(state)) {}

SoundFile::~SoundFile() {
  if (state_->file != nullptr) sf_close(state_->file);
}

std::unique_ptr<SoundFile> SoundFile::Create(const std::string& path, std::string& error) {
  auto state = std::make_unique<State>();
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = kOutputChannels;
  const bool toStandardOutput = path == "-";
  info.format =
      SF_FORMAT_PCM_16 | (!toStandardOutput && EndsWithFlac(path) ? SF_FORMAT_FLAC : SF_FORMAT_WAV);
  if (!toStandardOutput) {
    state->file = sf_open(path.c_str(), SFM_WRITE, &info);
  } else if (::lseek(STDOUT_FILENO, 0, SEEK_CUR) >= 0) {
    // A regular file behind the redirection: written in place like any other.
    state->file = sf_open_fd(STDOUT_FILENO, SFM_WRITE, &info, SF_FALSE);
  } else {
    state->toPipe = true;
    state->file = sf_open_virtual(&state->io, SFM_WRITE, &info, &state->memory);
  }
  if (state->file == nullptr) {
    // libsndfile puts "System error : " before the system's own words.
    std::string reason = sf_strerror(nullptr);
    constexpr std::string_view kSystem = "System error : ";
    if (reason.starts_with(kSystem)) reason.erase(0, kSystem.size());
    if (reason.ends_with('.')) reason.pop_back();
    error = "cannot be written (" + reason + ")";
    return nullptr;
  }
  return std::unique_ptr<SoundFile>(new SoundFile(std::move(state)));
}

bool SoundFile::Write(const std::int16_t* frames, int count, std::string& error) {
  if (sf_writef_short(state_->file, frames, count) != count) {
    error = sf_strerror(state_->file);
    return false;
  }
  return true;
}

bool SoundFile::Finish(std::string& error) {
  const int closed = sf_close(state_->file);
  state_->file = nullptr;
  if (closed != 0) {
    error = sf_error_number(closed);
    return false;
  }
  if (state_->toPipe) {
    const std::vector<unsigned char>& bytes = state_->memory.bytes;
    return WriteAll(STDOUT_FILENO, bytes.data(), bytes.size(), error);
  }
  return true;
}

}  // namespace orvesta::sound::device
