// Our player against libopenmpt on every Scream Tracker 3 module we have: the real modules of
// other projects and the six demo songs. Each must play the same rows in the same order over
// the whole song, and its 5 ms loudness envelope must agree within 3 dB almost everywhere,
// with no window silent in one render and loud in the other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "catalogue/SongCatalogue.h"
#include "driver/demo_songs/SongFile.h"
#include "driver/demo_songs/Songs.h"
#include "testsupport/ReferenceCheck.h"
#include "testsupport/SharedModules.h"

namespace orvesta::testsupport {
namespace {

enum class Kind { kSong, kTestCase };

struct SharedCase {
  const char* file;
  Kind kind;
  // Why the loudness is left out of the comparison; null when it is compared.
  const char* loudnessLeftOut = nullptr;
  // Why only the reference's start, as long as our render, is compared; null for all of it.
  const char* comparedUpToOurEnd = nullptr;
  // The loudness is held to a newer libopenmpt's, kept as test data, where Debian's is known
  // to play the module wrong.
  bool newerReference = false;
};

// What a failing case and the test list show of it.
void PrintTo(const SharedCase& test, std::ostream* out) {
  *out << test.file;
}

// libopenmpt 0.6.9 slides the volume on the first tick of K and L, which Scream Tracker 3
// does not; these two test cases test exactly that, so their loudness is held to libopenmpt
// 0.9's, which plays them right (the flow still to Debian's). So is the loudness of
// TonePortamentoWithAdlibNote: Scream Tracker 3 does not slide a tone portamento given with an
// AdLib note but goes to the note on the next row, which 0.6.9 does not do (it slides).

// Every module of the shared folder is here or in kLeftOut.
const SharedCase kSharedCases[] = {
    {"basket.s3m", Kind::kSong},
    {"data_jack.s3m", Kind::kSong},
    {"inside_out.s3m", Kind::kSong},
    {"mm2flash.s3m", Kind::kSong},
    {"AdlibZeroVolumeNote.s3m", Kind::kTestCase},
    {"NOP.s3m", Kind::kTestCase},
    {"TonePortamentoWithAdlibNote.s3m", Kind::kTestCase, nullptr, nullptr, true},
    {"AmigaLimits.s3m", Kind::kTestCase},
    {"FreqLimits.s3m", Kind::kTestCase},
    {"LoopReset.s3m", Kind::kTestCase},
    {"NoCombinedSlidesOnFirstTick-Fast.s3m", Kind::kTestCase, nullptr, nullptr, true},
    {"NoCombinedSlidesOnFirstTick-Normal.s3m", Kind::kTestCase, nullptr, nullptr, true},
    {"OffsetLoopWraparound.s3m", Kind::kTestCase},
    {"OffsetPastSampleEnd.s3m", Kind::kTestCase},
    {"OxxMemory.s3m", Kind::kTestCase},
    {"OxxMemoryWithRetrig.s3m", Kind::kTestCase},
    {"ParamMemory.s3m", Kind::kTestCase},
    {"PatternDelays.s3m", Kind::kTestCase},
    {"PatternDelaysRetrig.s3m", Kind::kTestCase},
    {"PeriodLimit.s3m", Kind::kTestCase},
    {"PeriodLimitUpper.s3m", Kind::kTestCase},
    {"PortaAfterArp.s3m", Kind::kTestCase},
    {"PortaSmpChange.s3m", Kind::kTestCase},
    {"RetrigAfterNoteCut.s3m", Kind::kTestCase},
    {"RetrigSlide.s3m", Kind::kTestCase},
    {"VibratoTypeChange.s3m", Kind::kTestCase},
    {"format_s3m_schism.s3m", Kind::kTestCase},
    // Damaged (no sample data at all) but readable: a silent song whose flow still counts.
    {"load_s3m_invalid_sample_size2.s3m", Kind::kTestCase},
    {"pattern_jump_mpt_break.s3m", Kind::kTestCase},
    {"pattern_jump_st3_break.s3m", Kind::kTestCase},
    // Tests of other trackers' pattern loops, one loop per channel, saved as S3M: Imago
    // Orpheus's (the header's tracker is 2, Imago Orpheus 1.00) and OpenMPT's. Under Scream
    // Tracker 3's one loop for all channels both come back to a row already heard within a
    // few rows, where the song ends, as it does in libopenmpt.
    {"pattern_loop_imf.s3m", Kind::kTestCase},
    {"pattern_loop_imf_breakjump.s3m", Kind::kTestCase},
    {"pattern_loop_mpt.s3m", Kind::kTestCase},
    {"pattern_loop_mpt_breakjump.s3m", Kind::kTestCase},
    {"pattern_loop_st301.s3m", Kind::kTestCase},
    {"pattern_loop_st301_breakjump.s3m", Kind::kTestCase},
    {"pattern_loop_st321.s3m", Kind::kTestCase},
    {"pattern_loop_st321_breakjump.s3m", Kind::kTestCase},
    {"play_s3m_low_period_vibrato.s3m", Kind::kTestCase},
    {"s3m_sample_porta.s3m", Kind::kTestCase},
    // Stereo samples and X panning, saved by OpenMPT, which plays both halves of a sample.
    {"stereo.s3m", Kind::kTestCase},
};

// Left out, and why.
const char* const kLeftOut[] = {
    // A break held back by a running pattern loop: Scream Tracker 3 keeps it until the loop
    // is over (its replayer, and the file's own recording of it: rows 3 1 0 1 for ever), while
    // libopenmpt drops it after the loop's first jump back and plays other rows; its own test
    // holds our player to the tracker.
    "weirdloop.s3m",
    // A damaged header that our reader refuses; the damage tests hold it to that.
    "load_s3m_invalid_sample_size.s3m",
};

std::string TestName(std::string file) {
  file = file.substr(0, file.rfind('.'));
  std::replace_if(
      file.begin(), file.end(), [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
  return file;
}

bool ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !bytes.empty();
}

// The figures of a failing comparison, and the flows where they part.
std::string Figures(const std::string& name, const ReferenceCheck& check) {
  std::string text = SummaryLine(name, check);
  if (check.flowDifference >= 0) text += "\n" + FlowsSideBySide(check);
  return text;
}

void ExpectAgreement(const std::string& name, const ReferenceCheck& check, double required,
                     const char* loudnessLeftOut) {
  const std::string figures = Figures(name, check);
  EXPECT_EQ(check.flowDifference, -1) << "the row flows differ\n" << figures;
  if (loudnessLeftOut != nullptr) {
    std::printf("loudness not compared: %s\n%s\n", loudnessLeftOut, figures.c_str());
    return;
  }
  EXPECT_GE(check.loudness.FractionAgreeing(), required)
      << "too few 5 ms windows agree within 3 dB\n"
      << figures;
  EXPECT_EQ(check.loudness.silentVsLoud, 0)
      << "windows silent in one render and loud in the other\n"
      << figures;
}

class SharedModuleAgainstReference : public testing::TestWithParam<SharedCase> {};

TEST_P(SharedModuleAgainstReference, PlaysTheSameRowsAtTheSameLoudness) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  const SharedCase& test = GetParam();
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ReadFile(SharedModules() / test.file, bytes)) << test.file;
  ReferenceCheck check;
  std::string error;
  ASSERT_TRUE(CheckAgainstReference(bytes, check, error)) << test.file << ": " << error;
  if (test.newerReference) {
    const std::string kept = HoldToKeptReference(test.file, check);
    ASSERT_FALSE(kept.empty()) << "no newer reference kept for " << test.file;
    std::printf("loudness compared with the newer libopenmpt: %s\n%s\n", kept.c_str(),
                SummaryLine(test.file, check).c_str());
  }
  if (test.comparedUpToOurEnd != nullptr) {
    ASSERT_LT(check.ours.Frames(), check.theirs.Frames()) << "the reference ends first now";
    CutReferenceToOurs(check);
    std::printf("compared up to our end: %s\n%s\n", test.comparedUpToOurEnd,
                SummaryLine(test.file, check).c_str());
  }
  ExpectAgreement(test.file, check, test.kind == Kind::kSong ? kSongAgreement : kTestCaseAgreement,
                  test.loudnessLeftOut);
}

INSTANTIATE_TEST_SUITE_P(, SharedModuleAgainstReference, testing::ValuesIn(kSharedCases),
                         [](const testing::TestParamInfo<SharedCase>& param) {
                           return TestName(param.param.file);
                         });

TEST(SharedModulesAgainstReference, EveryModuleIsComparedOrLeftOutForAReason) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  std::set<std::string> listed(std::begin(kLeftOut), std::end(kLeftOut));
  for (const SharedCase& test : kSharedCases) listed.insert(test.file);
  for (const auto& entry : std::filesystem::directory_iterator(SharedModules())) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".s3m") {
      EXPECT_TRUE(listed.contains(entry.path().filename().string()))
          << entry.path().filename().string() << " is neither compared nor left out";
    }
  }
}

class DemoSongAgainstReference : public testing::TestWithParam<int> {};

TEST_P(DemoSongAgainstReference, PlaysTheSameRowsAtTheSameLoudness) {
  const std::vector<driver::demo_songs::Song> songs = driver::demo_songs::ComposeAllSongs();
  ASSERT_EQ(songs.size(), catalogue::SongCatalogue.size());
  const driver::demo_songs::Song& song = songs.at(static_cast<std::size_t>(GetParam()));
  const driver::demo_songs::SongFileResult file = driver::demo_songs::BuildSongFile(song);
  ASSERT_TRUE(file.Ok()) << song.fileName << ": " << file.error;
  ReferenceCheck check;
  std::string error;
  ASSERT_TRUE(CheckAgainstReference(file.bytes, check, error)) << song.fileName << ": " << error;
  ExpectAgreement(song.fileName, check, kSongAgreement, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    , DemoSongAgainstReference, testing::Range(0, static_cast<int>(catalogue::kSongCount)),
    [](const testing::TestParamInfo<int>& param) {
      return TestName(
          std::string(catalogue::SongCatalogue.at(static_cast<std::size_t>(param.param)).fileName));
    });

}  // namespace
}  // namespace orvesta::testsupport
