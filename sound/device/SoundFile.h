#pragma once
// The file writer for `--render`: 44100 Hz 16-bit stereo frames, WAV or FLAC, onto a
// descriptor the caller opened. A seekable file gets a complete header through libsndfile;
// anything else (a pipe, a FIFO, a terminal, a socket) is streamed as the frames come, in
// bounded memory, the way other tools stream these formats: a WAV whose two length fields
// say 0xFFFFFFFF ("as long as the stream"), a FLAC whose header leaves its total open.

#include <cstdint>
#include <memory>
#include <string>

namespace orvesta::sound::device {

enum class SoundFileFormat { kWav, kFlac };

// FLAC for a name ending in ".flac" (in any case), WAV for any other.
SoundFileFormat SoundFileFormatOf(const std::string& name);

class SoundFile {
 public:
  // Writes onto `fd`, which stays the caller's to close. Nothing (and error says why) when
  // the file cannot be started.
  static std::unique_ptr<SoundFile> Create(int fd, SoundFileFormat format, std::string& error);
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  // Interleaved stereo frames, left first.
  bool Write(const std::int16_t* frames, int count, std::string& error);
  // Completes the file (the header's lengths, the encoder's last frames); false with the
  // reason when that fails.
  bool Finish(std::string& error);
  // A write failed because nothing reads the stream any more (EPIPE): the listener chose to
  // stop, which is no fault to report.
  bool ReaderGone() const;

 private:
  struct State;
  explicit SoundFile(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace orvesta::sound::device
