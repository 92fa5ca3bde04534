// The six demo songs: the files the disk checks for, what our reader and libxmp make of them,
// and whether they sound like music (in time, in tune, not silent, not clipping).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "catalogue/SongCatalogue.h"
#include "driver/demo_songs/SongFile.h"
#include "driver/demo_songs/Songs.h"
#include "sound/s3m/Module.h"
#include "sound/s3m/S3mReader.h"
#include "sound/s3m/S3mWriter.h"
#include "testsupport/ScratchFolder.h"

namespace orvesta::driver::demo_songs {
namespace {

namespace fs = std::filesystem;

// What each song is, in menu order; its file name and size are the song catalogue's.
struct SongFacts {
  const char* title;
  int channels;
  int instruments;
  // False where number ten is another sound, as in "No good forever", whose tenth is the room
  // tone; the strike test then skips the song.
  bool instrumentTenIsTheBassDrum;
};

// Index i has to mean the same song here, in catalogue::SongCatalogue and in ComposeAllSongs().
// The tests below walk them side by side, so a moved song has to change place in all three.
constexpr SongFacts kSongs[] = {
    {"Birth", 14, 16, true},       {"Ancient", 14, 17, true},
    {"Data-phobia", 14, 10, true}, {"No good forever", 10, 18, false},
    {"Brain wave", 12, 22, true},  {"Above the clouds...", 16, 16, false},
};

std::string FileName(std::size_t song) {
  return std::string(catalogue::SongCatalogue[song].fileName);
}

// A file that cannot be opened reads as empty, with no error, so a caller has to check the size as
// well as compare two results.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DemoSongsTest : public testing::Test {
 protected:
  // The songs are composed, built and read once and then shared, so tests must leave songs_,
  // files_ and modules_ unchanged. A failed ASSERT returns from this function and leaves the later
  // songs without files.
  static void SetUpTestSuite() {
    songs_ = new std::vector<Song>(ComposeAllSongs());
    files_ = new std::vector<std::vector<std::uint8_t>>;
    modules_ = new std::vector<sound::s3m::Module>(songs_->size());
    for (std::size_t i = 0; i < songs_->size(); ++i) {
      SongFileResult file = BuildSongFile((*songs_)[i]);
      ASSERT_TRUE(file.Ok()) << file.error;
      files_->push_back(file.bytes);
      ASSERT_EQ(sound::s3m::ReadS3m(files_->back(), (*modules_)[i]), sound::SoundError::kOk);
    }
  }
  static void TearDownTestSuite() {
    delete songs_;
    delete files_;
    delete modules_;
  }

  static std::vector<Song>* songs_;
  static std::vector<std::vector<std::uint8_t>>* files_;
  static std::vector<sound::s3m::Module>* modules_;
};

std::vector<Song>* DemoSongsTest::songs_ = nullptr;
std::vector<std::vector<std::uint8_t>>* DemoSongsTest::files_ = nullptr;
std::vector<sound::s3m::Module>* DemoSongsTest::modules_ = nullptr;

TEST_F(DemoSongsTest, ToolWritesTheSixFilesAtTheirExactSizesTheSameEveryRun) {
  const fs::path tool = fs::path(ORVESTA_BINARY_DIR) / "orvesta-demo-songs";
  // Other build trees on the machine may run this test at the same moment.
  const fs::path base =
      fs::path(testing::TempDir()) / ("demo-songs-run-" + std::to_string(::getpid()));
  // A process number can come round again, so a folder left by an earlier failed run is cleared
  // first. Nothing here creates base: the tool has to make it together with the folder it is
  // given.
  fs::remove_all(base);
  for (const char* run : {"first", "second"}) {
    const std::string command = tool.string() + " " + (base / run).string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  for (std::size_t i = 0; i < std::size(kSongs); ++i) {
    SCOPED_TRACE(FileName(i));
    const auto first = ReadBytes(base / "first" / FileName(i));
    // Two missing files would compare as equal, both empty; the size check catches that.
    EXPECT_EQ(first.size(), catalogue::SongCatalogue[i].expectedSize);
    EXPECT_EQ(first, ReadBytes(base / "second" / FileName(i)));
    EXPECT_EQ(first, (*files_)[i]) << "the tool and the library disagree";
  }
  fs::remove_all(base);
}

// Options are never taken for the folder to fill: each is done or refused, and the folder the
// tool runs in stays empty.
struct OptionCase {
  // Also becomes part of the test's name, so it has to be unique and free of spaces and
  // punctuation.
  const char* name;
  // Pasted into the command without quotes, so the shell splits it: "a b" arrives as two
  // arguments.
  const char* arguments;
  int status;
  const char* output;  // a part of what standard output or standard error says
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << c.name;
}

class DemoSongsToolOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(DemoSongsToolOptions, AreDoneOrRefusedAndMakeNoFolder) {
  const OptionCase& c = GetParam();
  const testsupport::ScratchFolder folder("demo-songs-options");
  const fs::path tool = fs::path(ORVESTA_BINARY_DIR) / "orvesta-demo-songs";
  const fs::path said = folder.Path() / ".said";
  // Runs inside the scratch folder so that a folder made by mistake shows up there. The quotes
  // keep paths with spaces whole.
  const std::string command = "cd '" + folder.Path().string() + "' && '" + tool.string() + "' " +
                              c.arguments + " > .said 2>&1";
  const int result = std::system(command.c_str());
  // std::system returns a wait status, not an exit code, and WEXITSTATUS has a meaning only after
  // a normal exit.
  ASSERT_TRUE(WIFEXITED(result)) << command;
  EXPECT_EQ(WEXITSTATUS(result), c.status);
  std::ifstream in(said);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find(c.output), std::string::npos) << text;
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    // The captured output is the one entry allowed, so a folder named after an option fails here.
    EXPECT_EQ(entry.path(), said) << "made by " << c.arguments;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemoSongsToolOptions,
    testing::Values(OptionCase{"Help", "--help", 0, "usage: orvesta-demo-songs [--] DIR"},
                    OptionCase{"ShortHelp", "-h", 0, "usage:"},
                    OptionCase{"Version", "--version", 0, "orvesta-demo-songs " ORVESTA_VERSION},
                    OptionCase{"List", "--list", 0, "KELVRANE.S3M 574730\n"},
                    OptionCase{"UnknownLong", "--loud", 2, "unknown option '--loud'"},
                    OptionCase{"UnknownShort", "-x", 2, "unknown option '-x'"},
                    OptionCase{"Nothing", "", 2, "no folder given"},
                    OptionCase{"TwoFolders", "a b", 2, "give one folder"},
                    OptionCase{"OptionAndFolder", "--list a", 2, "give one folder"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(DemoSongsTest, ComposingAgainInTheSameProcessGivesEqualBytes) {
  // The tool test compares separate processes; this one catches state that a first composing
  // leaves behind in memory, such as a random generator that runs on.
  const std::vector<Song> again = ComposeAllSongs();
  ASSERT_EQ(again.size(), files_->size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(BuildSongFile(again[i]).bytes, (*files_)[i]) << FileName(i);
  }
}

TEST_F(DemoSongsTest, OurReaderFindsTheMenuLineFacts) {
  for (std::size_t i = 0; i < std::size(kSongs); ++i) {
    SCOPED_TRACE(FileName(i));
    const sound::s3m::Module& module = (*modules_)[i];
    EXPECT_STREQ(module.songName.data(), kSongs[i].title);
    EXPECT_EQ(module.channelCount, kSongs[i].channels);
    EXPECT_EQ(module.instrumentCount, kSongs[i].instruments);
    // Every slot is played somewhere, so every sample is loaded and every name can show.
    for (std::size_t k = 0; k < module.instrumentUsed.size(); ++k) {
      EXPECT_EQ(module.instrumentUsed[k], 1) << "instrument " << k + 1;
    }
    EXPECT_GE(module.songLength, 8);
  }
}

TEST_F(DemoSongsTest, InstrumentTenIsStruckAtFullVolumeOnTheBeat) {
  for (std::size_t i = 0; i < std::size(kSongs); ++i) {
    if (!kSongs[i].instrumentTenIsTheBassDrum) continue;
    SCOPED_TRACE(FileName(i));
    const sound::s3m::Module& module = (*modules_)[i];
    // Counted along the order list, so a pattern played twice counts twice. Data-phobia gives 16
    // for a whole pattern, 4 for its fill and 12 for its outro, 196 together.
    int fullStrikes = 0;
    for (std::uint8_t order : module.orders) {
      // Order values 254 (skip) and 255 (end) are markers, not patterns; both lie past the pattern
      // count and drop out here.
      if (order >= module.patterns.size()) continue;
      const sound::s3m::Pattern& pattern = module.patterns[order];
      for (int row = 0; row < sound::s3m::kRowsPerPattern; row += 4) {
        for (const sound::s3m::PatternEvent& event : pattern.rows[row]) {
          if (event.instrument != 10) continue;
          EXPECT_EQ(event.volume, 64) << "row " << row;
          ++fullStrikes;
        }
      }
    }
    EXPECT_GE(fullStrikes, 48);
  }
}

// What the command column shows over the whole disk, and the song-structure events.
TEST_F(DemoSongsTest, TheSongsUseEveryEffectTheScreenNames) {
  std::set<std::string> used;
  bool keyOff = false, skipMarker = false;
  for (const sound::s3m::Module& module : *modules_) {
    for (const sound::s3m::Pattern& pattern : module.patterns) {
      for (const auto& row : pattern.rows) {
        for (const sound::s3m::PatternEvent& event : row) {
          keyOff |= event.note == sound::s3m::kNoteOff;
          if (event.command == 0) continue;
          // Command 1 is A. S covers many effects, told apart by the upper four bits of its
          // parameter, so 19 with 0xC2 becomes SC.
          std::string name(1, char('A' + event.command - 1));
          if (name == "S") name += "0123456789ABCDEF"[event.parameter >> 4];
          used.insert(name);
        }
      }
    }
    skipMarker |= std::count(module.orders.begin(), module.orders.end(), 254) > 0;
  }
  for (const char* name :
       {"A", "B", "C", "D", "E", "F", "G", "H", "J", "Q", "R", "T", "X", "S8", "SC", "SD"}) {
    EXPECT_TRUE(used.count(name)) << name;
  }
  EXPECT_TRUE(keyOff);
  EXPECT_TRUE(skipMarker);
}

TEST_F(DemoSongsTest, TheLastSongEndsByJumpingBack) {
  const sound::s3m::Module& module = modules_->back();
  // The last order has to be a pattern, not an end marker, for this index to be valid.
  const sound::s3m::Pattern& last = module.patterns[module.orders.back()];
  bool jumpsBack = false;
  for (const sound::s3m::PatternEvent& event : last.rows[63]) {
    // Command 2 is B, the jump to an order, and its parameter has to name one before the last. Row
    // 63 is the place to look because an earlier jump would cut the pattern short.
    jumpsBack |= event.command == 2 && event.parameter < module.orders.size() - 1;
  }
  EXPECT_TRUE(jumpsBack);
}

struct Rendering {
  double seconds = 0.0;
  int peak = 0;
  double rms = 0.0;
  double quietestStretch = 1e9;  // RMS of the quietest 5-second stretch
  bool ended = false;
};

// Plays the file through libxmp tick by tick and measures as it goes. A file that does not load
// comes back with ended false and zero length, which the calling test reports as failures.
Rendering RenderWithXmp(const std::vector<std::uint8_t>& bytes, double limitSeconds) {
  Rendering result;
  xmp_context context = xmp_create_context();
  if (xmp_load_module_from_memory(context, const_cast<std::uint8_t*>(bytes.data()),
                                  static_cast<long>(bytes.size())) != 0) {
    xmp_free_context(context);
    return result;
  }
  xmp_set_player(context, XMP_PLAYER_MODE, XMP_MODE_ST3);
  xmp_start_player(context, 44100, 0);
  double sum = 0.0, stretchSum = 0.0;
  int frames = 0, stretchFrames = 0;  // a few million at most
  xmp_frame_info info;
  while (frames < limitSeconds * 44100) {
    if (xmp_play_frame(context) != 0) {
      result.ended = true;
      break;
    }
    xmp_get_frame_info(context, &info);
    // libxmp goes on playing after the last order, so the loop count is what shows the end.
    // Leaving before the samples are read keeps the repeat out of the length and levels.
    if (info.loop_count > 0) {
      result.ended = true;
      break;
    }
    const auto* pcm = static_cast<const std::int16_t*>(info.buffer);
    // The buffer is 16-bit stereo and its size is in bytes: divided by 2 it counts samples, by 4
    // it counts left and right pairs. That is why the RMS divides by twice the frames.
    for (int i = 0; i < info.buffer_size / 2; ++i) {
      result.peak = std::max(result.peak, std::abs(int(pcm[i])));
      sum += double(pcm[i]) * pcm[i];
      stretchSum += double(pcm[i]) * pcm[i];
    }
    frames += info.buffer_size / 4;
    stretchFrames += info.buffer_size / 4;
    // Stretches follow each other without overlap, and a last one shorter than 5 seconds is not
    // judged, so a short fade at the very end does not count as silence.
    if (stretchFrames >= 5 * 44100) {
      result.quietestStretch =
          std::min(result.quietestStretch, std::sqrt(stretchSum / (2.0 * stretchFrames)));
      stretchSum = 0.0;
      stretchFrames = 0;
    }
  }
  result.seconds = double(frames) / 44100.0;
  result.rms = frames ? std::sqrt(sum / (2.0 * frames)) : 0.0;
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  return result;
}

TEST_F(DemoSongsTest, EverySongPlaysOneToTwoAndAHalfMinutesAudiblyWithoutClipping) {
  for (std::size_t i = 0; i < std::size(kSongs); ++i) {
    SCOPED_TRACE(FileName(i));
    // The limit lies above the 150 seconds allowed, so a song of 170 still reaches its end and
    // fails on its length alone.
    const Rendering r = RenderWithXmp((*files_)[i], 200.0);
    EXPECT_TRUE(r.ended);
    EXPECT_GE(r.seconds, 60.0);
    EXPECT_LE(r.seconds, 150.0);
    EXPECT_LT(r.peak, 32767);
    EXPECT_GT(r.rms, 2000.0);             // about -24 dBFS: music, not a whisper
    EXPECT_GT(r.quietestStretch, 300.0);  // no stretch of silence on the way
  }
}

// Normalised autocorrelation pitch estimate, favouring the shortest period that fits about
// as well as the best one, so a strong second harmonic does not read as an octave up.
double EstimatePitch(const std::vector<double>& signal, int sampleRate) {
  // At 44100 Hz these are 36 and 882 samples, and middle C has a period near 168.6. The signal has
  // to be longer than maxLag, or the unsigned subtraction below wraps.
  const int minLag = sampleRate / 1200, maxLag = sampleRate / 50;
  const std::size_t window = signal.size() - maxLag;
  std::vector<double> score(maxLag + 1, 0.0);
  for (int lag = minLag; lag <= maxLag; ++lag) {
    double cross = 0.0, energyA = 0.0, energyB = 0.0;
    for (std::size_t i = 0; i < window; ++i) {
      cross += signal[i] * signal[i + lag];
      energyA += signal[i] * signal[i];
      energyB += signal[i + lag] * signal[i + lag];
    }
    // Dividing by the energies keeps the score between -1 and 1 however loud the sound is; the
    // small constant avoids a division by zero in silence.
    score[lag] = cross / std::sqrt(energyA * energyB + 1e-12);
  }
  const double best = *std::max_element(score.begin(), score.end());
  for (int lag = minLag + 1; lag < maxLag; ++lag) {
    // Scanning from the short end, the first local peak within a tenth of the best wins. Twice the
    // true period scores about as high, so the best score alone could read an octave low.
    if (score[lag] >= 0.9 * best && score[lag] >= score[lag - 1] && score[lag] >= score[lag + 1]) {
      // Parabolic interpolation around the peak for a fraction of a sample.
      const double a = score[lag - 1], b = score[lag], c = score[lag + 1];
      // Whole lags are too coarse for the check: 168 and 169 lie about 10 cents apart. With a =
      // 0.96, b = 0.99 and c = 0.98 the shift is 0.25, so lag 168 reads as 168.25, or 262.1 Hz.
      const double shift = 0.5 * (a - c) / (a - 2 * b + c);
      return sampleRate / (lag + shift);
    }
  }
  // No peak was found. The caller's logarithm then gives minus infinity, which fails the cents
  // check.
  return 0.0;
}

// One C-4 (middle C, the note that plays a sample at its C2spd) of the sample in a module of its
// own, played by libxmp, mono.
std::vector<double> PlayMiddleC(const SynthSample& sample) {
  sound::s3m::S3mWriter writer;
  writer.EnableChannels(1);
  sound::s3m::S3mInstrument instrument;
  instrument.name = sample.name;
  instrument.c2spd = sample.c2spd;
  instrument.loop = sample.looped;
  instrument.loopBegin = sample.loopStart;
  instrument.loopEnd = sample.loopEnd;
  for (float v : sample.data) instrument.data.push_back(std::int16_t(std::lround(v * 127)));
  writer.AddInstrument(instrument);
  writer.AddPattern();
  sound::s3m::PatternEvent note;
  note.note = sound::s3m::S3mNote(4, 0);
  note.instrument = 1;
  writer.SetEvent(0, 0, 0, note);
  writer.SetOrders({0});
  const auto built = writer.Build();
  std::vector<double> mono;
  xmp_context context = xmp_create_context();
  if (xmp_load_module_from_memory(context, const_cast<std::uint8_t*>(built.bytes.data()),
                                  static_cast<long>(built.bytes.size())) == 0) {
    xmp_set_player(context, XMP_PLAYER_MODE, XMP_MODE_ST3);
    xmp_start_player(context, 44100, 0);
    xmp_frame_info info;
    // Half a second is more than the pitch check needs. If loading fails the result stays empty,
    // and the caller's length check stops there.
    while (mono.size() < 44100 / 2 && xmp_play_frame(context) == 0) {
      xmp_get_frame_info(context, &info);
      const auto* pcm = static_cast<const std::int16_t*>(info.buffer);
      for (int i = 0; i + 1 < info.buffer_size / 2; i += 2) mono.push_back(pcm[i] + pcm[i + 1]);
    }
    xmp_end_player(context);
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return mono;
}

TEST_F(DemoSongsTest, PitchedSamplesSoundMiddleCWhenWrittenAsC4) {
  constexpr double kMiddleCHz = 261.6256;
  int checked = 0;
  for (const Song& song : *songs_) {
    for (const SynthSample& sample : song.instruments) {
      if (!sample.tuned) continue;
      SCOPED_TRACE(song.fileName + ": " + sample.name);
      const std::vector<double> sound = PlayMiddleC(sample);
      ASSERT_GT(sound.size(), 44100u / 4);
      // Past the attack: 40 ms to 140 ms after the note starts (the first row is silent
      // until the player's first tick has passed).
      const std::vector<double> steady(sound.begin() + 44100 * 40 / 1000,
                                       sound.begin() + 44100 * 140 / 1000);
      const double hz = EstimatePitch(steady, 44100);
      const double cents = 1200.0 * std::log2(hz / kMiddleCHz);
      // Fifteen cents allow about 259.4 to 263.9 Hz.
      EXPECT_LT(std::fabs(cents), 15.0) << hz << " Hz";
      ++checked;
    }
  }
  // Without this count the test would pass even if no sample were marked as tuned.
  EXPECT_GE(checked, 40);
}

}  // namespace
}  // namespace orvesta::driver::demo_songs
