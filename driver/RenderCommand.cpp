#include "driver/RenderCommand.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/PlayList.h"
#include "driver/ProgramExit.h"
#include "frontend/VisibleText.h"
#include "sound/TickRenderer.h"
#include "sound/device/SoundFile.h"

namespace orvesta::driver {

namespace {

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
  }

 private:
  std::FILE* stream_;
  int positions_;
  int shown_ = -1;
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
  std::string error;
  const std::unique_ptr<sound::device::SoundFile> file =
      sound::device::SoundFile::Create(request.output, error);
  if (!file) {
    problems << frontend::VisibleText(request.output) << ": " << error << '\n';
    return kExitFailure;
  }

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
  if (!written || !file->Finish(error)) {
    problems << frontend::VisibleText(request.output) << ": " << error << '\n';
    return kExitFailure;
  }
  if (cut) {
    problems << frontend::VisibleText(request.module.string())
             << ": the song does not end; its first " << request.longestSeconds
             << " s are written\n";
  }
  return 0;
}

}  // namespace orvesta::driver
