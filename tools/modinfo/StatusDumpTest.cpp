// orvesta-modinfo --status on a song built in code: one line per tick, the whole status in
// each, and the run stops on the tick that first counts a return to the start.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sound/TickRenderer.h"
#include "sound/s3m/S3mReader.h"
#include "sound/tests/PlayerFixture.h"
#include "testsupport/SharedModules.h"
#include "tools/modinfo/ModInfo.h"

namespace orvesta::tools {
namespace {

// Splits at newlines, and a newline at the very end adds no empty entry, so for output that ends
// each line with one the count equals the number of ticks.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

TEST(ModInfoStatus, PrintsEveryTickUntilTheSongComesBackToItsStart) {
  // Two channels at speed 2 make each row last 2 ticks. The single event sits in pattern 0, row 0,
  // channel 1, so channel 0 should stay blank in every line compared below.
  sound::s3m::S3mWriter writer = sound::testing::BasicSong(2);
  writer.SetInitialSpeed(2);
  writer.SetEvent(0, 0, 1, sound::testing::Note(sound::s3m::S3mNote(4, 0), 1, 40, 'X', 0x80));
  const sound::s3m::S3mBuildResult built = writer.Build();
  ASSERT_TRUE(built.Ok()) << built.error;
  const std::string file = sound::testing::WriteModuleFile(built.bytes, "modinfo-status").string();

  std::ostringstream out;
  std::ostringstream err;
  const std::vector<std::string> arguments = {"--status", file};
  ASSERT_EQ(RunModInfo(arguments, out, err), 0) << err.str();
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 131u)
      << "2 silent ticks, 64 rows of 2 ticks, then the song gone past its end";
  // Before the first row the event fields are zero, but speed, tempo and the panning of both
  // channels already hold their starting values.
  EXPECT_EQ(lines.front(),
            "{\"channelCount\":2,\"newRow\":0,\"speed\":2,\"tempo\":125,\"position\":0,"
            "\"pattern\":0,\"row\":0,\"loopCount\":0,\"channels\":["
            "{\"rowFlags\":0,\"note\":0,\"instrument\":0,\"volume\":0,\"command\":0,"
            "\"infoByte\":0,\"volumeBar\":0,\"commandName\":\"\",\"panning\":-64},"
            "{\"rowFlags\":0,\"note\":0,\"instrument\":0,\"volume\":0,\"command\":0,"
            "\"infoByte\":0,\"volumeBar\":0,\"commandName\":\"\",\"panning\":64}]}");
  EXPECT_EQ(lines[1], lines[0]);
  // In the S3M pattern format 225 is 128 + 64 + 32 + 1: command, volume and note present, on
  // channel 1. Note 64 is octave 4 in the high nibble with semitone 0, command 24 is the place of
  // X in the alphabet, and info byte 128 is 0x80.
  EXPECT_EQ(lines[2],
            "{\"channelCount\":2,\"newRow\":1,\"speed\":2,\"tempo\":125,\"position\":0,"
            "\"pattern\":0,\"row\":0,\"loopCount\":0,\"channels\":["
            "{\"rowFlags\":0,\"note\":0,\"instrument\":0,\"volume\":0,\"command\":0,"
            "\"infoByte\":0,\"volumeBar\":0,\"commandName\":\"\",\"panning\":-64},"
            "{\"rowFlags\":225,\"note\":64,\"instrument\":1,\"volume\":40,\"command\":24,"
            "\"infoByte\":128,\"volumeBar\":40,\"commandName\":\"Set Panning\",\"panning\":64}]}");
  EXPECT_NE(lines[129].find("\"row\":63,\"loopCount\":0"), std::string::npos) << lines[129];
  EXPECT_NE(lines.back().find("\"row\":63,\"loopCount\":1"), std::string::npos) << lines.back();
  EXPECT_NE(lines[3].find("\"newRow\":0"), std::string::npos);
}

TEST(ModInfoStatus, AFileThatDoesNotPlayGivesTheSoundError) {
  sound::s3m::S3mWriter writer = sound::testing::BasicSong(1);
  writer.SetOrders({5});  // a pattern the file does not hold
  const sound::s3m::S3mBuildResult built = writer.Build();
  // The writer accepts the bad order list, so the failure expected below has to come from loading
  // the file, not from building it.
  ASSERT_TRUE(built.Ok()) << built.error;
  struct Case {
    std::string file;
    const char* error;
  };
  // One path cannot be opened at all, the other is a well-formed file with nothing to play. Both
  // must end the same way, with status 1 and one message.
  const Case cases[] = {
      {"/nonexistent/song.s3m", "no such file"},
      {sound::testing::WriteModuleFile(built.bytes, "modinfo-no-pattern").string(),
       "damaged S3M module: its order list names no pattern the file holds"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> arguments = {"--status", c.file};
    EXPECT_EQ(RunModInfo(arguments, out, err), 1) << c.file;
    // The whole text is compared, so an extra line on err fails the test as well. The empty out
    // shows that no status line was printed before the error.
    EXPECT_EQ(err.str(), "orvesta-modinfo: " + c.file + ": " + c.error + "\n");
    EXPECT_EQ(out.str(), "");
  }
}

using Flow = std::vector<std::pair<int, int>>;  // (position, row), a row once per pass

// Folds the ticks of a row into one entry by comparing with the last entry alone. Ticks at rows 5,
// 5, 6, 5 give 5, 6, 5, so a later return to a row is kept, while a row that jumps straight back
// to itself adds nothing.
void NoteRow(Flow& flow, int position, int row) {
  if (flow.empty() || flow.back() != std::pair{position, row}) flow.emplace_back(position, row);
}

// The rows `orvesta-modinfo --status` reports, from its lines.
Flow StatusFlow(const std::string& text) {
  // The expression depends on position, pattern and row standing next to each other in that order
  // in the JSON. It is static because compiling a regex is slow and one object serves every call.
  static const std::regex place("\"position\":(\\d+),\"pattern\":\\d+,\"row\":(\\d+)");
  Flow flow;
  for (const std::string& line : Lines(text)) {
    std::smatch found;
    if (std::regex_search(line, found, place)) {
      NoteRow(flow, std::stoi(found[1]), std::stoi(found[2]));
    }
  }
  return flow;
}

// The rows `orvesta --render` plays: from the first row to the tick that counts the return to
// the start.
Flow RenderFlow(const sound::s3m::Module& module) {
  std::unique_ptr<sound::TickRenderer> renderer;
  // Without the lead-in the render begins on the first row. The status dump does have silent ticks
  // in front, but in the test above they report position 0, row 0, so NoteRow merges them with the
  // first row.
  EXPECT_EQ(sound::TickRenderer::Create(module, {.leadIn = false}, renderer),
            sound::SoundError::kOk);
  Flow flow;
  // EXPECT records a failure and carries on, so a missing renderer has to be caught here before
  // the loop uses it.
  if (!renderer) return flow;
  std::vector<std::int16_t> tick(static_cast<std::size_t>(sound::kMaxTickFrames) * 2);
  sound::TickStatus status;
  // The end is checked before each tick, so the tick that sets it has already been noted. The
  // limit of a million ticks keeps a song that never ends from hanging the test. The samples are
  // overwritten each time, as just the status matters.
  for (int ticks = 0; ticks < 1'000'000 && !renderer->SongEnded(); ++ticks) {
    renderer->RenderTick(tick.data(), status);
    NoteRow(flow, status.status.position, status.status.row);
  }
  return flow;
}

// Jumps, breaks, loops of both tracker versions and pattern delays, and two whole songs.
TEST(ModInfoStatus, ReportsTheRowFlowTheRenderPlays) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  for (const char* name : {"pattern_jump_st3_break.s3m", "LoopReset.s3m", "pattern_loop_st301.s3m",
                           "pattern_loop_st321_breakjump.s3m", "PatternDelays.s3m", "weirdloop.s3m",
                           "data_jack.s3m", "inside_out.s3m"}) {
    SCOPED_TRACE(name);
    const std::string file = (testsupport::SharedModules() / name).string();
    sound::s3m::Module module;
    ASSERT_EQ(sound::s3m::LoadS3mFile(file, module), sound::SoundError::kOk);
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> arguments = {"--status", file};
    ASSERT_EQ(RunModInfo(arguments, out, err), 0) << err.str();
    const Flow reported = StatusFlow(out.str());
    // Without this, two empty flows would compare equal and the test would pass with nothing
    // checked.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported, RenderFlow(module));
  }
}

}  // namespace
}  // namespace orvesta::tools
