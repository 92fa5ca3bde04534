// orvesta-modinfo --status on a song built in code: one line per tick, the whole status in
// each, and the run stops on the tick that first counts a return to the start.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sound/tests/PlayerFixture.h"
#include "tools/modinfo/ModInfo.h"

namespace orvesta::tools {
namespace {

// Splits the output into its records. The line end after the last record adds no empty entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

TEST(ModInfoStatus, PrintsEveryTickUntilTheSongComesBackToItsStart) {
  sound::S3mWriter writer = sound::testing::BasicSong(2);
  // Two ticks a row keeps the run short and still gives every row a tick that does not start it.
  writer.SetInitialSpeed(2);
  // Row 0, channel 1 gets the only event looked at below; channel 0 stays empty there, so a mix-up
  // of channels would show.
  writer.SetEvent(0, 0, 1, sound::testing::Note(sound::S3mNote(4, 0), 1, 40, 'X', 0x80));
  const sound::S3mBuildResult built = writer.Build();
  ASSERT_TRUE(built.Ok()) << built.error;
  const std::string file = sound::testing::WriteModuleFile(built.bytes, "modinfo-status").string();

  std::ostringstream out;
  std::ostringstream err;
  const std::vector<std::string> arguments = {"--status", file};
  ASSERT_EQ(RunModInfo(arguments, out, err), 0) << err.str();
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 130u) << "2 silent ticks, then 64 rows of 2 ticks";
  // Before the first row is played the channels report zeros and an empty command name, but
  // panning already has its starting values, -64 and 64.
  EXPECT_EQ(lines.front(),
            "{\"channelCount\":2,\"newRow\":0,\"speed\":2,\"tempo\":125,\"position\":0,"
            "\"pattern\":0,\"row\":0,\"loopCount\":0,\"channels\":["
            "{\"rowFlags\":0,\"note\":0,\"instrument\":0,\"volume\":0,\"command\":0,"
            "\"infoByte\":0,\"volumeBar\":0,\"commandName\":\"\",\"panning\":-64},"
            "{\"rowFlags\":0,\"note\":0,\"instrument\":0,\"volume\":0,\"command\":0,"
            "\"infoByte\":0,\"volumeBar\":0,\"commandName\":\"\",\"panning\":64}]}");
  EXPECT_EQ(lines[1], lines[0]);
  // The third line is the first tick of row 0, so newRow is 1 and the event appears: command X as
  // 24, its place in the alphabet, and info byte 0x80 as 128.
  EXPECT_EQ(lines[2],
            "{\"channelCount\":2,\"newRow\":1,\"speed\":2,\"tempo\":125,\"position\":0,"
            "\"pattern\":0,\"row\":0,\"loopCount\":0,\"channels\":["
            "{\"rowFlags\":0,\"note\":0,\"instrument\":0,\"volume\":0,\"command\":0,"
            "\"infoByte\":0,\"volumeBar\":0,\"commandName\":\"\",\"panning\":-64},"
            "{\"rowFlags\":225,\"note\":64,\"instrument\":1,\"volume\":40,\"command\":24,"
            "\"infoByte\":128,\"volumeBar\":40,\"commandName\":\"Set Panning\",\"panning\":64}]}");
  // The return is counted while the row still reads 63. That tick is printed because the loop
  // tests loopCount only after writing the line.
  EXPECT_NE(lines.back().find("\"row\":63,\"loopCount\":1"), std::string::npos) << lines.back();
  // The second tick of row 0 is not a new row.
  EXPECT_NE(lines[3].find("\"newRow\":0"), std::string::npos);
}

TEST(ModInfoStatus, AFileThatDoesNotPlayGivesTheSoundError) {
  sound::S3mWriter writer = sound::testing::BasicSong(1);
  writer.SetOrders({5});  // a pattern the file does not hold
  const sound::S3mBuildResult built = writer.Build();
  // The writer accepts an order for a pattern that is not there, so the refusal tested here comes
  // from loading the file.
  ASSERT_TRUE(built.Ok()) << built.error;
  struct Case {
    std::string file;
    const char* error;
  };
  const Case cases[] = {
      {"/nonexistent/song.s3m", "no such file"},
      {sound::testing::WriteModuleFile(built.bytes, "modinfo-no-pattern").string(),
       "damaged S3M module: its order list names no pattern the file holds"},
  };
  // Both cases fail in loading, before a player exists, so there is one line on the error stream
  // and not a single tick on the output.
  for (const Case& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> arguments = {"--status", c.file};
    EXPECT_EQ(RunModInfo(arguments, out, err), 1) << c.file;
    EXPECT_EQ(err.str(), c.file + ": " + c.error + "\n");
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace orvesta::tools
