#pragma once
// One module played by our player and by the reference player, and how far the two agree:
// the rows in the order played, the song's length and the loudness envelopes.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "sound/opl/Chip.h"
#include "sound/s3m/Module.h"
#include "sound/st3/Writer.h"
#include "testsupport/Loudness.h"
#include "testsupport/RenderedSong.h"

namespace orvesta::testsupport {

// The share of agreeing windows a song must reach; a test case, a few notes testing one rule,
// has fewer windows, so each one that differs by a hair weighs more.
// A song is not held to more than 99 %: libopenmpt's vibrato rounds otherwise than Scream
// Tracker 3's (its sine has a peak of 127 against 255, the product is divided with the
// fraction cut towards 0 where the tracker shifts, towards minus infinity, and it vibrates on
// the row's first tick, where the tracker keeps the last tick's pitch). After eight rows of H43
// a held note is 0.8 ms of phase away from libopenmpt's, at the same pitch; each channel alone
// still agrees, but where it beats against another held note, the 5 ms levels of the two
// renders differ by 3-4 dB at -20 to -30 dB, window after window. Data-phobia, whose lead
// vibrates over a held bass, agrees on 99.28 % of its windows that way, and on 100 % with its
// H commands taken out. (High notes part the same way on a smaller scale: B-5 of a sample at
// 22050 Hz is period 171 for the tracker, whose table value is shifted before it is scaled,
// and 172 for libopenmpt, 10 cents lower.)
inline constexpr double kSongAgreement = 0.99;
inline constexpr double kTestCaseAgreement = 0.97;

// A test case tests one rule with a few samples; a song has more instruments than that.
bool IsTestCase(const sound::s3m::Module& module);
double RequiredAgreement(const sound::s3m::Module& module);

// Index of the first row where the two flows differ (a flow that ends early differs at its
// end); -1 when they are the same.
int FirstFlowDifference(const std::vector<RowStart>& ours, const std::vector<RowStart>& theirs);

struct ReferenceCheck {
  sound::s3m::Module module;
  RenderedSong ours;
  RenderedSong theirs;
  LoudnessComparison loudness;
  int flowDifference = -1;
  // The largest gap between the two starts of one row, over the rows both flows share.
  double rowDriftSeconds = 0;
  bool Passes() const {
    return flowDifference < 0 && loudness.silentVsLoud == 0 &&
           loudness.FractionAgreeing() >= RequiredAgreement(module);
  }
};

// Reads the module with our reader, renders it both ways and compares. False with error set
// when a reader or a player refuses it.
// `rules`: as written, or our player held to Scream Tracker 3's rules whoever saved the file
// (the reference always plays it as written). `emulator`: the FM chip's our player uses.
bool CheckAgainstReference(std::span<const std::uint8_t> fileBytes, ReferenceCheck& check,
                           std::string& error,
                           sound::st3::RuleChoice rules = sound::st3::RuleChoice::kAsWritten,
                           sound::opl::Emulator emulator = sound::opl::kDefaultEmulator);

// Compares the two renders as they stand: the loudness, the flows and the drift between them.
void Compare(ReferenceCheck& check);

// Where Debian's libopenmpt is known to play a module wrong, the loudness of a newer one is
// kept as test data (testsupport/tests/data/NAME.libopenmpt-0.9.txt for module file NAME
// without its extension; one level a line, # for comments). Holds the check's loudness to it
// instead and names the file; the empty text when none is kept for the module.
// Whether a file's name ends in .s3m, in any case.
bool IsS3m(const std::filesystem::path& path);

std::string HoldToKeptReference(const std::string& moduleFileName, ReferenceCheck& check);

// For a song whose end our rules place earlier than the reference's (which plays on past an
// end marker): the reference cut to our length and our number of rows, then compared again.
void CutReferenceToOurs(ReferenceCheck& check);

// One line: the lengths, the share of windows within 3 dB, the windows silent in one render
// and loud in the other, the level offset and time shift, the row flow, and the verdict.
std::string SummaryLine(const std::string& name, const ReferenceCheck& check);

// The seconds with the most windows that disagree, worst first, each with the row the
// reference played then and how far ours was from it on average.
std::string WorstSeconds(const ReferenceCheck& check, int count);

// Both flows side by side up to the first difference and a few rows past it.
std::string FlowsSideBySide(const ReferenceCheck& check);
std::string FlowsSideBySide(const std::vector<RowStart>& ours, const std::vector<RowStart>& theirs);

}  // namespace orvesta::testsupport
