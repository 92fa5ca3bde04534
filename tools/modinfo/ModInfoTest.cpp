// The module-info tool: its JSON lines and how it reports files that do not load.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sound/s3m/S3mWriter.h"
#include "tools/modinfo/JsonLine.h"
#include "tools/modinfo/ModInfo.h"

namespace orvesta::tools {
namespace {

TEST(JsonLine, EscapesWhatJsonCannotHoldAsIs) {
  struct Case {
    std::string_view text;
    const char* json;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {std::string_view("a\0b", 3), R"("a\u0000b")"},
      {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
      {"tab\tline\n", R"("tab\tline\n")"},
      {"\xc3\xa9", "\"\xc3\xa9\""},       // UTF-8 passes through
      {"\xc2\x9b[2J", R"("\u009b[2J")"},  // but a C1 control does not
      {"\xf0\x9f\x8e\xb5", "\"\xf0\x9f\x8e\xb5\""},
      // Bytes of another encoding, each as the lone surrogate U+DC00 + byte, which no UTF-8
      // text gives: a cut-off, overlong and surrogate form, a stray continuation byte and
      // bytes no UTF-8 has. "caf\xe9" is not "caf\xc3\xa9", nor 0x9B the C1 control U+009B.
      {"caf\xe9.s3m", R"("caf\udce9.s3m")"},
      {"\xc3", R"("\udcc3")"},
      {"\xc0\xaf", R"("\udcc0\udcaf")"},
      {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},
      {"\x80\xff", R"("\udc80\udcff")"},
      {"\x9b[2J", R"("\udc9b[2J")"},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json);
}

// The literal "x" also tests overload choice: without the const char* overload it would turn into
// a bool, a built-in conversion, before it turned into a string_view, and print as true.
TEST(JsonLine, FieldsInOrderOnOneLine) {
  const std::string line =
      JsonLine().Add("a", 1).Add("b", "x").Add("c", std::vector<int>{1, 0}).Add("d", true).Text();
  EXPECT_EQ(line, R"({"a":1,"b":"x","c":[1,0],"d":true})");
  EXPECT_EQ(JsonLine().Add("e", std::vector<int>{}).Text(), R"({"e":[]})");
}

TEST(ModInfo, SongNameDropsTrailingZerosAndShowsCodePage437) {
  std::array<char, 28> name{};
  // With nothing but zeros the scan from the end runs down to length 0.
  EXPECT_EQ(SongNameText(name), "");
  // Byte 82 is e acute in code page 437, U+00E9, which is c3 a9 in UTF-8.
  std::string stored = "Caf\x82 \"x\"";
  std::copy(stored.begin(), stored.end(), name.begin());
  EXPECT_EQ(SongNameText(name), "Caf\xc3\xa9 \"x\"");
  // A name that fills all 28 bytes has no terminating zero, so the length must come from the
  // array.
  name.fill('A');
  EXPECT_EQ(SongNameText(name), std::string(28, 'A'));
}

// Gives each test a folder with the test's own name in it, so tests of this fixture do not meet
// each other's files, and removes it afterwards, also when an expectation failed.
class ModInfoFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("orvesta-modinfo-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = folder_ / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  std::filesystem::path folder_;
};

std::vector<std::uint8_t> Song() {
  sound::s3m::S3mWriter writer;
  writer.SetSongName("Tab\there");
  writer.SetInitialSpeed(4);
  writer.SetInitialTempo(133);
  writer.EnableChannels(3);
  sound::s3m::S3mInstrument instrument;
  instrument.data.assign(32, 0);
  writer.AddInstrument(instrument);
  writer.AddInstrument(instrument);
  writer.AddPattern();
  writer.SetEvent(0, 0, 2, {0, sound::s3m::S3mNote(4, 0), 2, sound::s3m::kEmptyVolume, 0, 0});
  writer.SetOrders({0, 0, 255});
  return writer.Build().bytes;
}

TEST_F(ModInfoFiles, OneLinePerFileAndErrorsForTheBadOnes) {
  const std::string good = Write("good.s3m", Song());
  const std::string bad = Write("bad.s3m", std::vector<std::uint8_t>(200, 0));
  const std::string missing = (folder_ / "missing.s3m").string();
  std::vector<std::uint8_t> noOrders = Song();
  std::fill_n(noOrders.begin() + 0x60, noOrders[0x20], 255);  // nothing but end markers
  const std::string damaged = Write("damaged.s3m", noOrders);
  std::ostringstream out, err;
  const std::vector<std::string> arguments = {good, bad, missing, damaged, good};
  EXPECT_EQ(RunModInfo(arguments, out, err), 1);
  const std::string line = R"({"songName":"Tab\there","songLength":2,"instrumentCount":2,)"
                           R"("patternCount":1,"channelCount":3,"instrumentUsed":[0,1],)"
                           R"("speed":4,"tempo":133,"writer":"Scream Tracker 3.20",)"
                           R"("behaviours":["loopStartMovesOnAtEnd"],)"
                           R"("file":)" +
                           JsonString(good) + "}\n";
  EXPECT_EQ(out.str(), line + line);
  EXPECT_EQ(err.str(), "orvesta-modinfo: " + bad + ": not an S3M module\norvesta-modinfo: " +
                           missing + ": no such file\norvesta-modinfo: " + damaged +
                           ": damaged S3M module: the order list has no pattern to play\n");
}

// A name is outside text: on its way to a terminal its control bytes are shown, as the
// program itself shows them, never obeyed.
TEST_F(ModInfoFiles, RefusedNamesHaveTheirControlBytesShown) {
  const std::string name = (folder_ / "\x1b]0;owned\x07\x1b[2J.s3m").string();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{name}, std::vector<std::string>{"--status", name}}) {
    SCOPED_TRACE(arguments.front());
    std::ostringstream out, err;
    EXPECT_EQ(RunModInfo(arguments, out, err), 1);
    EXPECT_EQ(err.str(), "orvesta-modinfo: " + folder_.string() +
                             "/\\033]0;owned\\007\\033[2J.s3m: no such file\n");
  }
}

// A file saved by another tracker names it, and the rules of its own it is played by.
TEST_F(ModInfoFiles, NamesTheTrackerThatSavedTheFileAndItsRules) {
  std::vector<std::uint8_t> bytes = Song();
  bytes[0x28] = 0x14;  // Impulse Tracker 2.14
  bytes[0x29] = 0x32;
  const std::string file = Write("it.s3m", bytes);
  std::ostringstream out, err;
  EXPECT_EQ(RunModInfo(std::vector<std::string>{file}, out, err), 0);
  EXPECT_NE(
      out.str().find(
          R"("writer":"Impulse Tracker 2.14","behaviours":["loopStartMovesOnAtEnd","separateMemories",)"),
      std::string::npos)
      << out.str();
}

// A file our reader takes but the player refuses (an order list naming only patterns the file
// lacks) fails here as it fails in the disk, with the same error, never later.
TEST_F(ModInfoFiles, WhatThePlayerRefusesFailsAsInTheDisk) {
  std::vector<std::uint8_t> nothingToPlay = Song();
  const auto orderCount = static_cast<std::size_t>(nothingToPlay[0x20] | nothingToPlay[0x21] << 8);
  for (std::size_t order = 0; order < orderCount; ++order) {
    if (nothingToPlay[0x60 + order] < 254) nothingToPlay[0x60 + order] = 200;
  }
  const std::string file = Write("nothing-to-play.s3m", nothingToPlay);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{file}, std::vector<std::string>{"--status", file}}) {
    SCOPED_TRACE(arguments.front());
    std::ostringstream out, err;
    EXPECT_EQ(RunModInfo(arguments, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(),
              "orvesta-modinfo: " + file +
                  ": damaged S3M module: its order list names no pattern the file holds\n");
  }
}

// A stream whose every write fails, as standard output does on a full disk or when closed.
class LostOutput : public std::streambuf {
  // No buffer is ever set, so the first character written already arrives here, and the
  // end-of-file answer puts the stream in a failed state that CheckWritten sees after its flush.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST_F(ModInfoFiles, OutputThatCannotBeWrittenIsAFailure) {
  const std::string good = Write("good.s3m", Song());
  // Each of these would return 0 if its output arrived. In the status run the tick loop stops once
  // the stream has failed and DumpStatus still returns 0; CheckWritten makes that 1.
  const std::vector<std::vector<std::string>> runs = {{good}, {"--status", good}, {"--help"}};
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(arguments.front());
    LostOutput lost;
    std::ostream out(&lost);
    std::ostringstream err;
    EXPECT_EQ(RunModInfo(arguments, out, err), 1);
    EXPECT_EQ(err.str(), "orvesta-modinfo: the output could not be written\n");
  }
}

TEST_F(ModInfoFiles, AllGoodFilesExitZeroAndNoArgumentsIsAUsageError) {
  const std::string good = Write("good.s3m", Song());
  std::ostringstream out, err;
  EXPECT_EQ(RunModInfo(std::vector<std::string>{good}, out, err), 0);
  EXPECT_TRUE(err.str().empty());
  // A usage error is its line and the way to the help, not the help itself.
  const std::vector<std::vector<std::string>> mistakes = {{}, {"--nonsense", good}};
  for (const std::vector<std::string>& arguments : mistakes) {
    std::ostringstream usageOut, usageErr;
    EXPECT_EQ(RunModInfo(arguments, usageOut, usageErr), 2);
    EXPECT_EQ(usageOut.str(), "");
    const std::string said = usageErr.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("Try 'orvesta-modinfo --help'"), std::string::npos);
  }
  std::ostringstream versionOut, versionErr;
  EXPECT_EQ(RunModInfo(std::vector<std::string>{"--version"}, versionOut, versionErr), 0);
  EXPECT_EQ(versionOut.str(), "orvesta-modinfo " ORVESTA_VERSION "\n");
}

}  // namespace
}  // namespace orvesta::tools
