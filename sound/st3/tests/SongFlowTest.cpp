// The song's flow: which rows play in which order, where the loop count rises, how long rows
// last, and where a jump the program asks for lands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/st3/SongFlow.h"
#include "sound/st3/tests/SongBuilder.h"

namespace orvesta::sound::st3::testing {
namespace {

struct Placed {
  int pattern;
  int row;
  int channel;
  char command;
  std::uint8_t parameter;
};

struct FlowCase {
  const char* name;
  std::vector<std::uint8_t> orders;
  std::vector<Placed> commands;
  std::string rows;  // "position:row" of each row played, the first with a raised count marked *
  int trackerVersion = -1;
};

// Failures name the case, not the bytes of the struct.
void PrintTo(const FlowCase& c, std::ostream* os) {
  *os << c.name;
}

s3m::S3mWriter FlowSong(const FlowCase& c) {
  s3m::S3mWriter writer;
  writer.EnableChannels(2);
  writer.SetInitialSpeed(1);
  writer.AddInstrument(LoopedInstrument());
  for (int p = 0; p < 3; ++p) writer.AddPattern();
  for (const Placed& placed : c.commands) {
    writer.SetEvent(placed.pattern, placed.row, placed.channel,
                    Cmd(placed.command, placed.parameter));
  }
  writer.SetOrders(c.orders);
  return writer;
}

// The rows played, as "position:row" words, until `count` rows or the second loop.
std::string PlayedRows(SongRun& run, std::size_t count) {
  std::string rows;
  std::uint16_t loops = 0;
  for (std::size_t played = 0; played < count;) {
    const TickStatus& tick = run.Tick();
    if (tick.status.newRow == 0) continue;
    ++played;
    if (!rows.empty()) rows += ' ';
    rows += std::to_string(tick.status.position) + ":" + std::to_string(tick.status.row);
    if (tick.status.loopCount != loops) {
      loops = tick.status.loopCount;
      rows += '*';
      if (loops > 1) break;
    }
  }
  return rows;
}

class SongFlowRows : public ::testing::TestWithParam<FlowCase> {};

TEST_P(SongFlowRows, PlaysTheRowsInScreamTrackersOrder) {
  const FlowCase& c = GetParam();
  SongRun run(FlowSong(c), -1, c.trackerVersion);
  const std::size_t expected =
      static_cast<std::size_t>(std::count(c.rows.begin(), c.rows.end(), ' ') + 1);
  EXPECT_EQ(PlayedRows(run, expected), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Flow, SongFlowRows,
    ::testing::Values(
        // 254 is passed over, 255 ends the song: the last row before it shows the count.
        FlowCase{"Markers",
                 {0, 254, 1, 255, 2},
                 {{0, 1, 0, 'C', 0}, {1, 1, 0, 'C', 0}},
                 "0:0 0:1 2:0 2:1* 0:0"},
        // B and C on one row: the jump's position and the break's row, whichever comes first.
        FlowCase{"JumpAndBreak",
                 {0, 1, 2},
                 {{0, 0, 0, 'B', 2}, {0, 0, 1, 'C', 0x05}, {2, 6, 0, 'C', 0}},
                 "0:0 2:5 2:6* 0:0"},
        FlowCase{"BreakAndJump",
                 {0, 1, 2},
                 {{0, 0, 0, 'C', 0x05}, {0, 0, 1, 'B', 2}, {2, 6, 0, 'C', 0}},
                 "0:0 2:5 2:6* 0:0"},
        // The row is tens and units, a nibble each: C1D is row 23...
        FlowCase{"BreakToTensAndUnits",
                 {0, 1},
                 {{0, 0, 0, 'C', 0x1D}, {1, 24, 0, 'B', 0}},
                 "0:0 1:23 1:24* 0:0"},
        // ...and a row past the pattern's end makes the break do nothing.
        FlowCase{"BreakToNoRow",
                 {0, 1},
                 {{0, 0, 0, 'C', 0x64}, {0, 1, 0, 'B', 1}, {1, 0, 0, 'B', 0}},
                 "0:0 0:1 1:0* 0:0"},
        // A jump to this or an earlier position counts; a forward one does not.
        FlowCase{
            "JumpBackCounts", {0, 1}, {{0, 0, 0, 'B', 1}, {1, 1, 0, 'B', 0}}, "0:0 1:0 1:1* 0:0"},
        FlowCase{"JumpPastTheList", {0, 1}, {{0, 0, 0, 'B', 9}}, "0:0* 0:0*"},
        // One loop for the song: SB0 marks the start, SB2 goes back twice.
        FlowCase{"PatternLoop",
                 {0, 1},
                 {{0, 1, 0, 'S', 0xB0}, {0, 2, 1, 'S', 0xB2}, {0, 3, 0, 'B', 1}, {1, 0, 0, 'B', 0}},
                 "0:0 0:1 0:2 0:1 0:2 0:1 0:2 0:3 1:0* 0:0"},
        // Without SB0 the loop starts at the pattern's first row.
        FlowCase{"LoopWithoutStart",
                 {0, 1},
                 {{0, 1, 0, 'S', 0xB1}, {0, 2, 0, 'B', 1}, {1, 0, 0, 'B', 0}},
                 "0:0 0:1 0:0 0:1 0:2 1:0* 0:0"},
        // Once a loop is over, 3.21 moves its start past the SBx row, so a second SBx loops
        // on its own row...
        FlowCase{"LoopStartMovesOn",
                 {0, 1},
                 {{0, 1, 0, 'S', 0xB0},
                  {0, 2, 0, 'S', 0xB1},
                  {0, 3, 0, 'S', 0xB1},
                  {0, 4, 0, 'B', 1},
                  {1, 0, 0, 'B', 0}},
                 "0:0 0:1 0:2 0:1 0:2 0:3 0:3 0:4 1:0* 0:0"},
        // ...while 3.01 leaves it where SB0 put it, and the two loops take turns for ever: the
        // song has been heard once when row 1 comes round again with no loop running.
        FlowCase{"LoopStartStays301",
                 {0, 1},
                 {{0, 1, 0, 'S', 0xB0},
                  {0, 2, 0, 'S', 0xB1},
                  {0, 3, 0, 'S', 0xB1},
                  {0, 4, 0, 'B', 1},
                  {1, 0, 0, 'B', 0}},
                 "0:0 0:1 0:2 0:1 0:2 0:3* 0:1 0:2 0:3*",
                 0x1301},
        // A running loop holds a break back until the loop is over.
        FlowCase{"LoopHoldsTheBreak",
                 {0, 1},
                 {{0, 1, 0, 'S', 0xB1}, {0, 1, 1, 'C', 0}, {1, 0, 0, 'B', 0}},
                 "0:0 0:1 0:0 0:1 1:0* 0:0"},
        // Every new pattern forgets the loop's start.
        FlowCase{"NewPatternResetsTheLoopStart",
                 {0, 1},
                 {{0, 2, 0, 'S', 0xB0}, {0, 3, 0, 'B', 1}, {1, 1, 0, 'S', 0xB1}, {1, 2, 0, 'B', 0}},
                 "0:0 0:1 0:2 0:3 1:0 1:1 1:0 1:1 1:2* 0:0"},
        // The song of one position whose last rows loop: it still ends.
        FlowCase{"LoopOnTheLastRows",
                 {0},
                 {{0, 62, 0, 'S', 0xB0}, {0, 63, 0, 'S', 0xB1}, {0, 0, 0, 'C', 0x62}},
                 "0:0 0:62 0:63 0:62 0:63* 0:0 0:62"},
        // A break that wraps round to rows not heard yet plays on; the song has been heard
        // once where a row comes again.
        FlowCase{"WrapToAHeardRow",
                 {0, 1},
                 {{0, 2, 0, 'C', 0}, {1, 1, 0, 'C', 0x02}},
                 "0:0 0:1 0:2 1:0 1:1* 0:2"},
        FlowCase{"WrapToRowsNotHeardYet",
                 {0, 1},
                 {{0, 2, 0, 'B', 1}, {1, 1, 0, 'C', 0x03}, {0, 4, 0, 'B', 1}},
                 "0:0 0:1 0:2 1:0 1:1 0:3 0:4* 1:0 1:1"},
        // An order naming a pattern the file does not hold is passed over like 254.
        FlowCase{"MissingPattern",
                 {0, 7, 1, 9},
                 {{0, 0, 0, 'C', 0}, {1, 0, 0, 'C', 0}},
                 "0:0 2:0* 0:0"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SongFlow, RowDelaysRepeatTheRow) {
  struct Case {
    const char* name;
    std::vector<s3m::PatternEvent> row0;  // channels 0..3 of row 0 (channels 0, 2 left; 1, 3 right)
    int ticks;                            // of row 0 at speed 3
    int trackerVersion = -1;
  };
  const Case cases[] = {
      {"SE2", {Cmd('S', 0xE2)}, 9},
      // Only the first delay counts, and the left channels are read first.
      {"left first", {{}, Cmd('S', 0xE8), Cmd('S', 0xE1)}, 6},
      {"SE0 sets none", {Cmd('S', 0xE0), Cmd('S', 0xE1)}, 6},
      // S6x is Impulse Tracker's, not Scream Tracker 3's: the row keeps its length...
      {"S6x changes nothing", {Cmd('S', 0x62), Cmd('S', 0x61)}, 3},
      {"SEx with S6x", {Cmd('S', 0xE1), Cmd('S', 0x62)}, 6},
      // ...but in a file Impulse Tracker saved the S6x of all channels add up.
      {"S6x in Impulse Tracker's file", {Cmd('S', 0x62), Cmd('S', 0x61)}, 6, 0x3214},
      {"SEx with S6x in Impulse Tracker's file", {Cmd('S', 0xE1), Cmd('S', 0x62)}, 10, 0x3214},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s3m::S3mWriter writer = Song(4);
    writer.SetInitialSpeed(3);
    for (std::size_t channel = 0; channel < c.row0.size(); ++channel) {
      writer.SetEvent(0, 0, static_cast<int>(channel), c.row0[channel]);
    }
    SongRun run(writer, -1, c.trackerVersion);
    int ticks = 0;
    while (run.Tick().status.row == 0) ++ticks;
    EXPECT_EQ(ticks, c.ticks);
  }
}

// Two speeds or tempos on one row: the last in the order of the pattern's channels wins,
// whatever side the channels are set to (channel 1 is R1, channel 2 is L2), as libopenmpt and
// xmp play it.
TEST(SongFlow, TheRowsLastSpeedAndTempoWin) {
  struct Case {
    const char* name;
    std::vector<s3m::PatternEvent> row0;  // channels 0..2
    int ticks;                            // of row 0
    int tempo;
  };
  const Case cases[] = {
      {"speeds", {{}, Cmd('A', 3), Cmd('A', 5)}, 5, 125},
      {"speeds the other way", {{}, Cmd('A', 5), Cmd('A', 3)}, 3, 125},
      {"tempos", {{}, Cmd('T', 100), Cmd('T', 200)}, 6, 200},
      {"a tempo of 32 or less changes nothing", {{}, Cmd('T', 100), Cmd('T', 0x20)}, 6, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s3m::S3mWriter writer = Song(3);
    for (std::size_t channel = 0; channel < c.row0.size(); ++channel) {
      writer.SetEvent(0, 0, static_cast<int>(channel), c.row0[channel]);
    }
    SongRun run(writer);
    int ticks = 0;
    int tempo = 0;
    for (const TickStatus* tick = &run.Tick(); tick->status.row == 0; tick = &run.Tick()) {
      ++ticks;
      tempo = tick->status.tempo;
    }
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(tempo, c.tempo);
  }
}

TEST(SongFlow, ProgramJumps) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> orders;
    int from;  // the position jumped from (reached by jumps of its own first)
    int to;
    int lands;
    bool counts;
  };
  const Case cases[] = {
      {"forward onto a marker plays the position after it", {0, 254, 1}, 0, 1, 2, false},
      // The key for the position before a "+++" must not land back where it started.
      {"backwards onto a marker plays the one before it", {0, 254, 1}, 2, 1, 0, false},
      {"backwards onto markers only", {254, 254, 1}, 2, 1, 2, false},
      {"onto an end marker starts over and counts", {0, 255, 1}, 0, 1, 0, true},
      // Nor back to rows already heard: the listener chose to hear them again.
      {"to the start is no loop", {0, 1, 2}, 2, 0, 0, false},
      {"back to the position playing is no loop", {0, 1, 2}, 2, 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s3m::S3mWriter writer = Song(1);
    writer.AddPattern();
    writer.AddPattern();
    writer.SetOrders(c.orders);
    SongRun run(writer);
    if (c.from != 0) {
      run.Rules().RequestJump(c.from, 1);
      run.Tick();
    }
    run.Tick();
    run.Rules().RequestJump(c.to, 2);
    const TickStatus& tick = run.Tick();
    EXPECT_EQ(tick.status.position, c.lands);
    EXPECT_EQ(tick.status.row, 0);
    EXPECT_EQ(tick.jumpsApplied, 2u);
    EXPECT_EQ(tick.status.loopCount, c.counts ? 1 : 0);
  }
}

}  // namespace
}  // namespace orvesta::sound::st3::testing
