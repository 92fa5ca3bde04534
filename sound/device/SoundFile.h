#pragma once
// The file writer for `--render`: 44100 Hz 16-bit stereo frames into a WAV or FLAC file
// through libsndfile, or a WAV file to standard output.

#include <cstdint>
#include <memory>
#include <string>

namespace orvesta::sound::device {

class SoundFile {
 public:
  // "-" is standard output, always WAV; any other name gets FLAC when it ends in ".flac"
  // (in any case) and WAV otherwise. Nothing (and error says why) when it cannot be written.
  static std::unique_ptr<SoundFile> Create(const std::string& path, std::string& error);
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  // Interleaved stereo frames, left first.
  bool Write(const std::int16_t* frames, int count, std::string& error);
  // Completes the file (its header, and standard output's whole content when that is a
  // pipe); false with the reason when that fails.
  bool Finish(std::string& error);

 private:
  struct State;
  explicit SoundFile(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace orvesta::sound::device
