// The command line: front-end choice, where the songs come from or the files to play, and what
// it refuses.

#include <gtest/gtest.h>

#include <vector>

#include "driver/CommandLine.h"

namespace orvesta::driver {
namespace {

// Checks ParseCommandLine with a table of argument lists, one test per row. A row holds the
// arguments and the values expected from them, and its defaults are what an empty command line
// must give, so it names only what differs. The parameterized test parses the row and then takes
// one of two paths: a refused line is judged by its message alone, an accepted one by the front
// end, song source, folder, files, rules and render settings. Nothing is opened or played, so the
// paths in the rows need not exist.
struct Case {
  const char* name;
  // The views point at string literals, which live as long as the program, so a row can be copied
  // into the test suite without its arguments dangling.
  std::vector<std::string_view> arguments;
  // The defaults from here on double as expectations: the row "nothing" sets none of them, so
  // changing one here demands the same change in what the parser returns for no arguments.
  FrontEndKind frontEnd = FrontEndKind::kAutomatic;
  SongSource songSource = SongSource::kCurrentFolder;
  // Stays empty unless the source is a named folder; the row "demo" therefore also checks that
  // --demo leaves the folder unset.
  const char* songFolder = "";
  std::vector<std::string> files = {};
  // This one field gives two expectations: whether the render flag is set and, when it is, which
  // name it carries.
  const char* renderTo = nullptr;  // the sound file of --render; null without it
  sound::st3::RuleChoice rules = sound::st3::RuleChoice::kAsWritten;
  // Matching a part leaves the rest of the wording free to change, but the part must be
  // distinctive enough to tell one refusal from another.
  const char* error = "";  // a part of the message; empty when the line is accepted
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Adds no state of its own; it only ties the Case type to the tests below.
class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Parses) {
  const Case& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  // A refused line is checked for its message and nothing else, so the table makes no promise
  // about the other fields after an error. The full message is printed when the expected part is
  // not found in it.
  if (*c.error != '\0') {
    EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
    return;
  }
  // Comes first among the checks of an accepted line: if the parser refused it, the failure shows
  // the parser's own message, which explains the mismatches that follow.
  EXPECT_EQ(line.error, "");
  EXPECT_EQ(line.frontEnd, c.frontEnd);
  EXPECT_EQ(line.songSource, c.songSource);
  EXPECT_EQ(line.songFolder, c.songFolder);
  // The comparison includes order. For "a.s3m", "--terminal", "dir/b.s3m" the list must be the two
  // files as typed, with the option between them taken out.
  EXPECT_EQ(line.files, c.files);
  // The flag is expected exactly when the row names a target: "out.wav" and "-" both ask for true,
  // while a row without renderTo asks for false, which catches a render switched on by accident.
  EXPECT_EQ(line.render, c.renderTo != nullptr);
  EXPECT_EQ(line.rules, c.rules);
  // A null pointer cannot be compared as text, so the name is looked at only in rows that have
  // one.
  if (c.renderTo != nullptr) {
    EXPECT_EQ(line.renderTo, c.renderTo);
  }
}

// Each row's name becomes part of its test's name, so it must be unique and made of letters,
// digits and underscores only. The initializers must follow the order of the fields in Case. Many
// rows come in pairs that pin down one rule from both sides: "--songs" followed by "--demo" takes
// the second word as the folder, while "--songs", "a", "--demo" has its value already and is
// refused as a conflict.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        Case{.name = "nothing", .arguments = {}},
        Case{.name = "terminal", .arguments = {"--terminal"}, .frontEnd = FrontEndKind::kTerminal},
        Case{.name = "songs_then_value",
             .arguments = {"--songs", "/music/disk", "--window"},
             .frontEnd = FrontEndKind::kWindow,
             .songSource = SongSource::kFolder,
             .songFolder = "/music/disk"},
        Case{.name = "songs_equals_value",
             .arguments = {"--songs=my songs"},
             .songSource = SongSource::kFolder,
             .songFolder = "my songs"},
        // A folder whose name looks like an option is still the folder.
        Case{.name = "songs_value_like_option",
             .arguments = {"--songs", "--demo"},
             .songSource = SongSource::kFolder,
             .songFolder = "--demo"},
        Case{.name = "demo",
             .arguments = {"--terminal", "--demo"},
             .frontEnd = FrontEndKind::kTerminal,
             .songSource = SongSource::kDemo},
        Case{.name = "songs_without_value", .arguments = {"--songs"}, .error = "needs a folder"},
        Case{.name = "songs_empty_value", .arguments = {"--songs="}, .error = "needs a folder"},
        Case{.name = "songs_and_demo",
             .arguments = {"--songs", "a", "--demo"},
             .error = "one of --songs DIR and --demo"},
        // Repeated or conflicting options are refused alike, whichever comes first.
        Case{.name = "demo_twice",
             .arguments = {"--demo", "--demo"},
             .error = "--demo is given twice"},
        Case{.name = "terminal_twice",
             .arguments = {"--terminal", "a.s3m", "--terminal"},
             .error = "--terminal is given twice"},
        Case{.name = "songs_twice",
             .arguments = {"--songs=a", "--songs", "a"},
             .error = "--songs is given twice"},
        Case{.name = "window_and_terminal",
             .arguments = {"--window", "--terminal"},
             .error = "give one of --window and --terminal"},
        Case{.name = "terminal_and_window",
             .arguments = {"--terminal", "--window"},
             .error = "give one of --window and --terminal"},
        Case{.name = "help_in_both_spellings",
             .arguments = {"-h", "--help"},
             .error = "--help is given twice"},
        Case{.name = "help_and_version",
             .arguments = {"--version", "-h"},
             .error = "give one of --help and --version"},
        Case{.name = "songs_prefix_is_not_songs", .arguments = {"--songsx"}, .error = "unknown"},
        Case{.name = "unknown", .arguments = {"--loud"}, .error = "unknown argument '--loud'"},
        Case{.name = "files_around_an_option",
             .arguments = {"a.s3m", "--terminal", "dir/b.s3m"},
             .frontEnd = FrontEndKind::kTerminal,
             .files = {"a.s3m", "dir/b.s3m"}},
        // After "--" and for a lone "-" a name is a file, whatever it looks like.
        Case{.name = "files_after_double_dash",
             .arguments = {"--", "--window", "-x.s3m"},
             .files = {"--window", "-x.s3m"}},
        Case{.name = "dash_is_a_file", .arguments = {"-"}, .files = {"-"}},
        Case{.name = "files_and_demo", .arguments = {"a.s3m", "--demo"}, .error = "no --songs"},
        Case{.name = "files_and_songs",
             .arguments = {"--songs", "d", "a.s3m"},
             .error = "no --songs"},
        Case{.name = "render",
             .arguments = {"--render", "out.wav", "a.s3m"},
             .files = {"a.s3m"},
             .renderTo = "out.wav"},
        Case{.name = "render_to_standard_output",
             .arguments = {"a.s3m", "--render=-"},
             .files = {"a.s3m"},
             .renderTo = "-"},
        Case{.name = "render_without_value", .arguments = {"--render"}, .error = "needs a sound"},
        Case{
            .name = "render_without_file", .arguments = {"--render", "o.wav"}, .error = "one FILE"},
        Case{.name = "render_two_files",
             .arguments = {"--render", "o.wav", "a.s3m", "b.s3m"},
             .error = "one FILE"},
        Case{.name = "render_in_a_window",
             .arguments = {"--window", "--render", "o.wav", "a.s3m"},
             .error = "give no --window"},
        Case{.name = "rules_as_written",
             .arguments = {"--rules=written", "a.s3m"},
             .files = {"a.s3m"}},
        Case{.name = "rules_of_scream_tracker_3_for_a_render",
             .arguments = {"--render", "o.wav", "--rules", "st3", "a.s3m"},
             .files = {"a.s3m"},
             .renderTo = "o.wav",
             .rules = sound::st3::RuleChoice::kScreamTracker3},
        Case{.name = "rules_unknown", .arguments = {"--rules=it"}, .error = "written or st3"},
        Case{.name = "rules_without_value", .arguments = {"--rules"}, .error = "written or st3"},
        Case{.name = "rules_twice",
             .arguments = {"--rules=st3", "--rules=written"},
             .error = "--rules is given twice"},
        Case{.name = "render_demo",
             .arguments = {"--demo", "--render", "o.wav", "a.s3m"},
             .error = "give no --window"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace orvesta::driver
