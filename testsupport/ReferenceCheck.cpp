/*
 * Plays one module through our player and libopenmpt, measures how far the renders agree and words
 * the result as text. CheckAgainstReference fills a ReferenceCheck, ending in Compare, and the
 * report functions only read it. CutReferenceToOurs shortens the reference and compares again,
 * while HoldToKeptReference replaces the loudness alone. Compare overwrites that loudness, so a
 * kept reference has to be applied after a cut, not before.
 */
#include "testsupport/ReferenceCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sound/s3m/S3mReader.h"
#include "testsupport/OurRender.h"
#include "testsupport/ReferenceRender.h"

namespace orvesta::testsupport {
namespace {

constexpr int kSampledInstrument = 1;
constexpr int kTestCaseMostSamples = 5;
constexpr int kRowsPastDifference = 8;
constexpr std::size_t kChannelSettings = 0x40;
constexpr std::uint8_t kChannelDisabled = 0x80;
constexpr std::uint8_t kFirstAdlibChannel = 16;
constexpr std::uint8_t kLastAdlibChannel = 31;

// The file as the reference is to play it. A build without the FM chip plays no AdLib
// channel, so there the reference has them disabled too and a song that mixes both is
// compared on its sample channels (disabled channels keep their commands).
std::vector<std::uint8_t> AsWePlayIt(std::span<const std::uint8_t> fileBytes) {
  std::vector<std::uint8_t> bytes(fileBytes.begin(), fileBytes.end());
  if (ORVESTA_OPL) return bytes;
  for (std::size_t c = 0; c < sound::s3m::kS3mChannels && kChannelSettings + c < bytes.size();
       ++c) {
    std::uint8_t& setting = bytes[kChannelSettings + c];
    // Sets the top bit and keeps the channel number: 16 becomes 144. A channel disabled already is
    // above 31 and stays as it is.
    if (setting >= kFirstAdlibChannel && setting <= kLastAdlibChannel) setting |= kChannelDisabled;
  }
  return bytes;
}

std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// An index past the end is expected: where one flow stops early, the first difference lies just
// behind its last row.
std::string Row(const std::vector<RowStart>& flow, std::size_t i) {
  if (i >= flow.size()) return "(end)";
  return Format("(%d,%d) %.3f s", flow[i].position, flow[i].row,
                static_cast<double>(flow[i].frame) / kRenderRate);
}

}  // namespace

bool IsTestCase(const sound::s3m::Module& module) {
  // Slots without sample data do not count. Five filled slots still make a test case; a sixth
  // makes it a song with the stricter limit.
  const auto sampled = std::count_if(module.instruments.begin(), module.instruments.end(),
                                     [](const sound::s3m::InstrumentInfo& i) {
                                       return i.type == kSampledInstrument && i.length > 0;
                                     });
  return sampled <= kTestCaseMostSamples;
}

double RequiredAgreement(const sound::s3m::Module& module) {
  return IsTestCase(module) ? kTestCaseAgreement : kSongAgreement;
}

int FirstFlowDifference(const std::vector<RowStart>& ours, const std::vector<RowStart>& theirs) {
  // RowStart compares position and row but not the frame, so late rows still match. With four
  // iterators the search stops at the shorter end: 10 rows against the same 10 and two more give
  // 10.
  const auto [mine, reference] =
      std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
  if (mine == ours.end() && reference == theirs.end()) return -1;
  return static_cast<int>(mine - ours.begin());
}

bool CheckAgainstReference(std::span<const std::uint8_t> fileBytes, ReferenceCheck& check,
                           std::string& error, sound::st3::RuleChoice rules,
                           sound::opl::Emulator emulator) {
  check = {};
  if (const sound::SoundError code = sound::s3m::ReadS3m(fileBytes, check.module);
      code != sound::SoundError::kOk) {
    error = "our reader refuses the module: " + std::string(sound::SoundErrorMessage(code));
    return false;
  }
  // The reference gets the file's bytes, our player the module read from them. The first failure
  // returns with that player's error, and nothing is compared.
  if (!RenderWithLibopenmpt(AsWePlayIt(fileBytes), check.theirs, error) ||
      !RenderWithOurPlayer(check.module, check.ours, error, rules, emulator)) {
    return false;
  }
  Compare(check);
  return true;
}

// Samples and rows are cut separately, each only where the reference has more. Compare has to run
// last, as the old figures describe the uncut render.
void CutReferenceToOurs(ReferenceCheck& check) {
  if (check.theirs.samples.size() > check.ours.samples.size()) {
    check.theirs.samples.resize(check.ours.samples.size());
  }
  if (check.theirs.flow.size() > check.ours.flow.size()) {
    check.theirs.flow.resize(check.ours.flow.size());
  }
  Compare(check);
}

void Compare(ReferenceCheck& check) {
  check.loudness = CompareLoudness(check.ours.samples, check.theirs.samples);
  check.flowDifference = FirstFlowDifference(check.ours.flow, check.theirs.flow);
  // Cleared because Compare can run again on the same check, and the maximum below would keep an
  // older, larger gap.
  check.rowDriftSeconds = 0;
  // Rows before the first difference exist in both flows, so the index is in range for both; with
  // no difference the flows are equally long.
  const std::size_t shared = check.flowDifference < 0
                                 ? check.ours.flow.size()
                                 : static_cast<std::size_t>(check.flowDifference);
  for (std::size_t i = 0; i < shared; ++i) {
    const auto gap = std::abs(check.ours.flow[i].frame - check.theirs.flow[i].frame);
    check.rowDriftSeconds = std::max(check.rowDriftSeconds, static_cast<double>(gap) / kRenderRate);
  }
}

bool IsS3m(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // Taken as unsigned char because tolower is undefined for negative values other than EOF.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".s3m";
}

// Replaces only the loudness: the flow, the drift and the reference's length still come from the
// render in check.theirs.
std::string HoldToKeptReference(const std::string& moduleFileName, ReferenceCheck& check) {
  const std::filesystem::path file(moduleFileName);
  // A module's file only, not one of its channels played alone.
  if (!IsS3m(file)) return "";
  const std::string name = file.stem().string() + ".libopenmpt-0.9.txt";
  std::ifstream in(std::filesystem::path(ORVESTA_REFERENCE_DATA) / name);
  std::vector<double> levels;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') levels.push_back(std::strtod(line.c_str(), nullptr));
  }
  if (levels.empty()) return "";
  check.loudness = CompareLoudness(check.ours.samples, levels);
  return name;
}

std::string SummaryLine(const std::string& name, const ReferenceCheck& check) {
  const LoudnessComparison& l = check.loudness;
  std::string line =
      Format("%-40s ours %7.2f s  ref %7.2f s  %6.2f %% within 3 dB", name.c_str(),
             check.ours.Seconds(), check.theirs.Seconds(), 100.0 * l.FractionAgreeing());
  if (l.firstDisagreement >= 0)
    line += Format(" (first at %.2f s)", WindowSeconds(l.firstDisagreement));
  line += Format("  silent/loud %d", l.silentVsLoud);
  if (l.firstSilentVsLoud >= 0)
    line += Format(" (first at %.2f s)", WindowSeconds(l.firstSilentVsLoud));
  // Level, shift and drift are shown for information; Passes does not look at them.
  line += Format("  level %+.1f dB  shift %+d  drift %.0f ms  ", l.levelOffsetDb, l.shiftFrames,
                 1000 * check.rowDriftSeconds);
  if (check.flowDifference < 0) {
    line += Format("flow equal (%zu rows)", check.ours.flow.size());
  } else {
    const auto i = static_cast<std::size_t>(check.flowDifference);
    line += Format("flow differs at %d: ours %s, ref %s", check.flowDifference,
                   Row(check.ours.flow, i).c_str(), Row(check.theirs.flow, i).c_str());
  }
  line += check.Passes() ? "  PASS" : "  FAIL";
  return line;
}

std::string WorstSeconds(const ReferenceCheck& check, int count) {
  struct Second {
    int index = 0;
    int disagreeing = 0;
    double difference = 0;
  };
  // Integer division: 44100 / 220 is 200 windows, or 44000 frames, so a second here is slightly
  // short and number 100 starts at 99.77 s.
  constexpr int kWindowsPerSecond = kRenderRate / kWindowFrames;
  const std::vector<float>& difference = check.loudness.differenceDb;
  std::vector<Second> seconds((difference.size() + kWindowsPerSecond - 1) / kWindowsPerSecond);
  for (std::size_t w = 0; w < difference.size(); ++w) {
    Second& second = seconds[w / kWindowsPerSecond];
    second.index = static_cast<int>(w / kWindowsPerSecond);
    // The 200 parts add up to a signed mean: half the windows at +6 dB and half at -6 dB give 0,
    // though all of them disagree.
    second.difference += difference[w] / double{kWindowsPerSecond};
    if (std::abs(difference[w]) > kAgreementDb) ++second.disagreeing;
  }
  // Stable, so equally bad seconds stay in playing order.
  std::stable_sort(seconds.begin(), seconds.end(),
                   [](const Second& a, const Second& b) { return a.disagreeing > b.disagreeing; });
  std::string text;
  for (int i = 0; i < count && i < static_cast<int>(seconds.size()); ++i) {
    const Second& second = seconds[static_cast<std::size_t>(i)];
    if (second.disagreeing == 0) break;
    const std::int64_t start = std::int64_t{second.index} * kWindowsPerSecond * kWindowFrames;
    // Finds the first row that starts later; the one before it is playing. With rows at frames 0,
    // 40000 and 46000, frame 44000 falls in the second. The reference's flow is searched because
    // the time shift moves only our render.
    const auto row =
        std::upper_bound(check.theirs.flow.begin(), check.theirs.flow.end(), start,
                         [](std::int64_t frame, const RowStart& r) { return frame < r.frame; });
    std::string where = "(before the first row)";
    if (row != check.theirs.flow.begin()) {
      where = Format("from (%d,%d)", std::prev(row)->position, std::prev(row)->row);
    }
    text +=
        Format("  %4d s %-16s %3d of %d windows differ, ours %+.1f dB on average\n", second.index,
               where.c_str(), second.disagreeing, kWindowsPerSecond, second.difference);
  }
  return text;
}

std::string FlowsSideBySide(const std::vector<RowStart>& ours,
                            const std::vector<RowStart>& theirs) {
  const std::size_t longest = std::max(ours.size(), theirs.size());
  const int difference = FirstFlowDifference(ours, theirs);
  // Exclusive end: a first difference at 20 shows rows 0 to 27, or fewer when both flows end
  // before.
  const std::size_t end =
      difference < 0
          ? longest
          : std::min(longest, static_cast<std::size_t>(difference) + kRowsPastDifference);
  std::string text = Format("%6s  %-24s %-24s\n", "index", "ours (pos,row) start", "reference");
  for (std::size_t i = 0; i < end; ++i) {
    // A row present in one flow only counts as different. Differing start times alone get no mark.
    const bool same = i < ours.size() && i < theirs.size() && ours[i] == theirs[i];
    text += Format("%6zu  %-24s %-24s%s\n", i, Row(ours, i).c_str(), Row(theirs, i).c_str(),
                   same ? "" : "  <>");
  }
  return text;
}

std::string FlowsSideBySide(const ReferenceCheck& check) {
  return FlowsSideBySide(check.ours.flow, check.theirs.flow);
}

}  // namespace orvesta::testsupport
