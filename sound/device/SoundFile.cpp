#include "sound/device/SoundFile.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "sound/OutputFormat.h"

namespace orvesta::sound::device {

namespace {

constexpr int kBytesPerFrame = kOutputChannels * 2;
// A WAV stream's header: the RIFF and data lengths are not known until the end, which a
// stream never goes back to, so both say "as long as it goes" as other streaming tools write.
constexpr std::uint32_t kStreamLength = 0xFFFFFFFF;
// Frames converted to little-endian bytes at a time: the memory a stream needs, whatever
// the song's length.
constexpr int kStreamChunkFrames = 4096;

// The whole buffer, or false with errno set; a signal in the middle is not a failure.
bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void Put16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}
void Put32(unsigned char* at, std::uint32_t value) {
  Put16(at, static_cast<std::uint16_t>(value));
  Put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

std::array<unsigned char, 44> StreamWavHeader() {
  std::array<unsigned char, 44> header{};
  unsigned char* at = header.data();
  std::memcpy(at, "RIFF", 4);
  Put32(at + 4, kStreamLength);
  std::memcpy(at + 8, "WAVEfmt ", 8);
  Put32(at + 16, 16);  // the format chunk's size
  Put16(at + 20, 1);   // integer PCM
  Put16(at + 22, kOutputChannels);
  Put32(at + 24, kSampleRate);
  Put32(at + 28, kSampleRate * kBytesPerFrame);
  Put16(at + 32, kBytesPerFrame);
  Put16(at + 34, 16);
  std::memcpy(at + 36, "data", 4);
  Put32(at + 40, kStreamLength);
  return header;
}

// libsndfile's words for why a file could not be opened, without its "System error : " and
// its full stop.
std::string OpenFailure() {
  std::string reason = sf_strerror(nullptr);
  constexpr std::string_view kSystem = "System error : ";
  if (reason.starts_with(kSystem)) reason.erase(0, kSystem.size());
  if (reason.ends_with('.')) reason.pop_back();
  return "cannot be written (" + reason + ")";
}

// A FLAC stream through libsndfile's virtual I/O: the encoder writes forwards only. At the
// end it tries to go back to the header for the total and the checksum; that seek fails and
// the stream stays as written, which every decoder takes.
struct FlacStream {
  int fd = -1;
  sf_count_t written = 0;
  int failure = 0;  // errno of the first write that failed
};

sf_count_t StreamLength(void*) {
  return -1;
}
sf_count_t StreamSeek(sf_count_t offset, int whence, void* user) {
  const auto* stream = static_cast<FlacStream*>(user);
  // Where the encoder already is (libsndfile asks for the start once) is no move.
  const bool stays =
      (whence == SEEK_CUR && offset == 0) || (whence == SEEK_SET && offset == stream->written);
  return stays ? stream->written : -1;
}
sf_count_t StreamRead(void*, sf_count_t, void*) {
  return 0;
}
sf_count_t StreamWrite(const void* data, sf_count_t count, void* user) {
  auto* stream = static_cast<FlacStream*>(user);
  if (stream->failure != 0) return 0;
  if (!WriteAll(stream->fd, static_cast<const unsigned char*>(data),
                static_cast<std::size_t>(count))) {
    stream->failure = errno;
    return 0;
  }
  stream->written += count;
  return count;
}
sf_count_t StreamTell(void* user) {
  return static_cast<FlacStream*>(user)->written;
}

}  // namespace

SoundFileFormat SoundFileFormatOf(const std::string& name) {
  constexpr std::string_view kExtension = ".flac";
  if (name.size() < kExtension.size()) return SoundFileFormat::kWav;
  return std::equal(kExtension.begin(), kExtension.end(), name.end() - kExtension.size(),
                    [](char a, char b) { return a == (b | 0x20); })
             ? SoundFileFormat::kFlac
             : SoundFileFormat::kWav;
}

struct SoundFile::State {
  int fd = -1;
  SNDFILE* file = nullptr;  // through libsndfile: a seekable file, or a FLAC stream
  bool wavStream = false;   // written here: a WAV stream
  FlacStream flac;
  SF_VIRTUAL_IO io{StreamLength, StreamSeek, StreamRead, StreamWrite, StreamTell};
  std::vector<unsigned char> bytes;  // a WAV stream's chunk
  int failure = 0;                   // errno of a WAV stream's failed write
  bool isFlac = false;
  bool anyFrames = false;
};

SoundFile::SoundFile(std::unique_ptr<State> state) : state_(std::move(state)) {}

SoundFile::~SoundFile() {
  if (state_->file != nullptr) sf_close(state_->file);
}

std::unique_ptr<SoundFile> SoundFile::Create(int fd, SoundFileFormat format, std::string& error) {
  auto state = std::make_unique<State>();
  state->fd = fd;
  state->isFlac = format == SoundFileFormat::kFlac;
  struct stat info {};
  const bool seekable =
      ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::lseek(fd, 0, SEEK_CUR) >= 0;
  SF_INFO sound{};
  sound.samplerate = kSampleRate;
  sound.channels = kOutputChannels;
  sound.format =
      SF_FORMAT_PCM_16 | (format == SoundFileFormat::kFlac ? SF_FORMAT_FLAC : SF_FORMAT_WAV);
  if (seekable) {
    state->file = sf_open_fd(fd, SFM_WRITE, &sound, SF_FALSE);
  } else if (format == SoundFileFormat::kFlac) {
    state->flac.fd = fd;
    state->file = sf_open_virtual(&state->io, SFM_WRITE, &sound, &state->flac);
    // A reader gone before the header went out is the same as one gone later: the file
    // is made, and tells so on its first write.
    if (state->file == nullptr && state->flac.failure == EPIPE) {
      return std::unique_ptr<SoundFile>(new SoundFile(std::move(state)));
    }
  } else {
    state->wavStream = true;
    state->bytes.resize(static_cast<std::size_t>(kStreamChunkFrames) * kBytesPerFrame);
    const std::array<unsigned char, 44> header = StreamWavHeader();
    if (!WriteAll(fd, header.data(), header.size())) {
      state->failure = errno;
      if (errno != EPIPE) {
        error = std::string("cannot be written (") + std::strerror(errno) + ")";
        return nullptr;
      }
    }
    return std::unique_ptr<SoundFile>(new SoundFile(std::move(state)));
  }
  if (state->file == nullptr) {
    error = OpenFailure();
    return nullptr;
  }
  return std::unique_ptr<SoundFile>(new SoundFile(std::move(state)));
}

bool SoundFile::Write(const std::int16_t* frames, int count, std::string& error) {
  State& state = *state_;
  if (state.wavStream) {
    while (count > 0 && state.failure == 0) {
      const int chunk = std::min(count, kStreamChunkFrames);
      for (int i = 0; i < chunk * kOutputChannels; ++i) {
        Put16(state.bytes.data() + 2 * i, static_cast<std::uint16_t>(frames[i]));
      }
      if (!WriteAll(state.fd, state.bytes.data(),
                    static_cast<std::size_t>(chunk) * kBytesPerFrame)) {
        state.failure = errno;
      }
      frames += chunk * kOutputChannels;
      count -= chunk;
    }
    if (state.failure != 0) {
      error = std::strerror(state.failure);
      return false;
    }
    return true;
  }
  state.anyFrames = state.anyFrames || count > 0;
  if (state.file == nullptr || sf_writef_short(state.file, frames, count) != count) {
    error = state.flac.failure != 0 ? std::strerror(state.flac.failure) : sf_strerror(state.file);
    return false;
  }
  return true;
}

bool SoundFile::Finish(std::string& error) {
  State& state = *state_;
  if (state.wavStream) {
    if (state.failure != 0) error = std::strerror(state.failure);
    return state.failure == 0;
  }
  // libsndfile's FLAC encoder writes its header with the first frames: a song without one
  // (it ends on its first tick) would leave an empty file no decoder takes, not an empty song.
  if (state.isFlac && !state.anyFrames && state.file != nullptr) {
    sf_command(state.file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
  }
  const int closed = state.file != nullptr ? sf_close(state.file) : 0;
  state.file = nullptr;
  if (state.flac.failure != 0) {
    error = std::strerror(state.flac.failure);
    return false;
  }
  if (closed != 0) {
    error = sf_error_number(closed);
    return false;
  }
  return true;
}

bool SoundFile::ReaderGone() const {
  return state_->failure == EPIPE || state_->flac.failure == EPIPE;
}

}  // namespace orvesta::sound::device
