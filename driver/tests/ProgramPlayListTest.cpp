// Files named on the command line, played in turn through the whole program on the headless
// front end: their texts come from the modules, each way a song ends leads to the next file,
// and a file that cannot be played is named and skipped.

#include <gtest/gtest.h>

#include "driver/tests/PlaybackHarness.h"

namespace orvesta::driver {
namespace {

// Tab: the next group of channels.
constexpr std::uint8_t kTab = 9;

const std::vector<std::string> kNineNames = {
    "Greetings to every listener",  // 27 characters, the most a name holds
    "of this small disk",
    "",
    "line four",
    "line five",
    "line six",
    "line seven",
    "line eight",
    "the ninth and last line",
};

// Nine named instruments and two unnamed ones after them, so the comment has nine lines; a
// break on row 7 ends the song quickly.
S3mWriter NineLineSong() {
  S3mWriter writer;
  writer.SetSongName("Nine lines");
  writer.EnableChannels(4);
  std::vector<std::string> names = kNineNames;
  names.insert(names.end(), {"", ""});
  for (const std::string& name : names) {
    sound::s3m::S3mInstrument instrument = sound::testing::SquareInstrument();
    instrument.name = name;
    writer.AddInstrument(instrument);
  }
  writer.AddPattern();
  writer.SetOrders({0});
  writer.SetEvent(0, 0, 0, Note(S3mNote(4, 0), 1));
  writer.SetEvent(0, 0, 1, Note(S3mNote(4, 0), 9));
  writer.SetEvent(0, 7, 2, Command('C', 0));
  return writer;
}

// Twenty channels playing three instruments: more channels than rows, fewer names than lines.
S3mWriter TwentyChannelSong() {
  S3mWriter writer;
  writer.SetSongName("Twenty channels");
  writer.EnableChannels(20);
  for (const char* name : {"bass", "lead", "drum"}) {
    sound::s3m::S3mInstrument instrument = sound::testing::SquareInstrument();
    instrument.name = name;
    writer.AddInstrument(instrument);
  }
  writer.AddPattern();
  writer.SetOrders({0});
  for (int channel = 0; channel < 20; ++channel) {
    writer.SetEvent(0, 0, channel, Note(S3mNote(4, 0), static_cast<std::uint8_t>(1 + channel % 3)));
  }
  return writer;
}

class PlayListRunTest : public PlaybackTest {
 protected:
  std::string WriteModule(const std::string& name, const S3mWriter& writer) {
    const sound::s3m::S3mBuildResult built = writer.Build();
    EXPECT_TRUE(built.Ok()) << built.error;
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(built.bytes.data()),
               static_cast<std::streamsize>(built.bytes.size()));
    return path.string();
  }

  // The player screen of the file the field names, with the first row heard.
  bool PlayingFile(std::string_view fileField) const {
    return Playing() && Status().row >= 1 && Text(15, 26, 12) == fileField;
  }

  // The six visible comment lines, as the panel shows them.
  std::vector<std::string> CommentShown() const {
    std::vector<std::string> shown;
    for (int row = 29; row <= 34; ++row) shown.push_back(Text(4, row, 38));
    return shown;
  }
  static std::vector<std::string> CommentLines(int first, int last) {
    std::vector<std::string> lines;
    for (int n = first; n <= last; ++n) {
      std::string line = n <= static_cast<int>(kNineNames.size())
                             ? kNineNames[static_cast<std::size_t>(n - 1)]
                             : "";
      line.resize(38, ' ');
      lines.push_back(Dotted(line));
    }
    return lines;
  }
};

TEST_F(PlayListRunTest, FilesPlayInTurnWithTheirOwnTextsAndEveryEndingLeadsOn) {
  const std::string nine = WriteModule("nine_lines.s3m", NineLineSong());
  const std::string wide = WriteModule("wide.s3m", TwentyChannelSong());
  const std::string missing = (folder_ / "missing.s3m").string();
  playFiles_ = {nine, missing, wide, nine};
  const std::string nineField = "NINE_LIN.S3M";
  const std::string wideField = "WIDE\xFA\xFA\xFA\xFA.S3M";
  int playbacksStarted = 0;
  bool menuShown = false;
  onFrame = [&, loading = false](const screen::VgaText& vga) mutable {
    const bool now = TextOf(vga, 1, 1, 38) == "Please Wait While Loading The Music...";
    if (now && !loading) ++playbacksStarted;
    loading = now;
    menuShown |= vga.rows == 25 && TextOf(vga, 2, 4, 10) == "\xF9Song No.1";
  };

  const int status = Run({
      {[&] { return PlayingFile(nineField); },
       [&] {
         EXPECT_EQ(playbacksStarted, 1);
         EXPECT_EQ(Text(15, 25, 20), std::string(20, '\xFA')) << "no composer";
         for (int row = 45; row <= 48; ++row) {
           EXPECT_EQ(Text(2, row, 10), std::string(10, ' ')) << "no credit, row " << row;
         }
         EXPECT_EQ(Text(13, 46, 56),
                   std::string(23, ' ') + Dotted("Nine lines") + std::string(23, ' '))
             << "the song's own name where the disk's composer was";
         EXPECT_EQ(Text(10, 4, 14), Dotted("Greetings to e")) << "a name cut to its field";
         EXPECT_EQ(Text(10, 5, 14), Dotted("the ninth and "));
         EXPECT_EQ(CommentShown(), CommentLines(1, 6));
         for (int i = 0; i < 4; ++i) Press(0, screen::scan::kDown);  // the fourth goes nowhere
       }},
      {[&] { return KeysTaken(); },
       [&] {
         EXPECT_EQ(Playback().commentOffset, 3);
         EXPECT_EQ(CommentShown(), CommentLines(4, 9));
       }},
      // Left alone, the song ends by itself and the next file that can be played follows.
      {[&] { return PlayingFile(wideField); },
       [&] {
         EXPECT_EQ(playbacksStarted, 2);
         EXPECT_EQ(Playback().commentOffset, 0);
         const std::vector<std::string> comment = {Dotted("bass" + std::string(34, ' ')),
                                                   Dotted("lead" + std::string(34, ' ')),
                                                   Dotted("drum" + std::string(34, ' ')),
                                                   std::string(38, '\xFA'),
                                                   std::string(38, '\xFA'),
                                                   std::string(38, '\xFA')};
         EXPECT_EQ(CommentShown(), comment);
         EXPECT_EQ(Text(10, 4, 14), "bass" + std::string(10, '\xFA'));
         EXPECT_EQ(Text(10, 19, 14), "bass" + std::string(10, '\xFA')) << "the last row";
         const std::string frame = "|" + std::string(78, '-') + "|";
         const std::string first = " Channels O1-16 of 2O (Tab: 17-2O) ";
         EXPECT_EQ(Text(1, 20, 80), frame.substr(0, 2) + first + frame.substr(2 + first.size()))
             << "the frame says where channels 17-20 are";
         Press(0, screen::scan::kDown);  // six lines do not scroll
         Press(kTab);
       }},
      // Tab turns the table to channels 17-20; the rows after them have no channel.
      {[&] { return KeysTaken() && Text(3, 4, 2) == "17"; },
       [&] {
         EXPECT_EQ(Text(3, 7, 2), "2O");
         EXPECT_EQ(Text(10, 7, 14), "lead" + std::string(10, '\xFA')) << "channel 20";
         EXPECT_EQ(Text(3, 8, 77), std::string(2, '\xFA') + "\xF9|" + std::string(2, '\xFA') + "|" +
                                       std::string(14, '\xFA') + "|" + std::string(3, '\xFA') +
                                       "|" + std::string(11, '\xFA') + "|" +
                                       std::string(2, '\xFA') + "|" + std::string(32, '\xFA') +
                                       "|" + std::string(3, '\xFA'))
             << "no channel 21";
         EXPECT_EQ(Text(3, 20, 35), " Channels 17-2O of 2O (Tab: O1-16) ");
         Press(kEsc);
       }},
      // After the fade-out the same screen takes the next file, its comment from the top.
      {[&] { return PlayingFile(nineField); },
       [&] {
         EXPECT_EQ(playbacksStarted, 3);
         EXPECT_EQ(CommentShown(), CommentLines(1, 6));
         Press(kEsc);
         Press(kEsc);
       }},
  });

  EXPECT_EQ(status, 1) << "a file was skipped";
  EXPECT_EQ(playbacksStarted, 3);
  EXPECT_FALSE(menuShown);
  EXPECT_EQ(problems_.str(), missing + ": no such file\n");
  ASSERT_FALSE(frontEnd_->ConsoleLines().empty());
  EXPECT_EQ(frontEnd_->ConsoleLines().back().text, "Thanks for listening Orvesta...");
  EXPECT_FALSE(frontEnd_->ConsoleLines().back().isError);
  EXPECT_EQ(Screen().rows, 25);
}

// Files that change while an earlier one plays: one deleted, one replaced by another module.
// Kept from the check, each plays the bytes its texts were made from; read again at its turn
// (none kept), the deleted one is named and skipped and the replaced one plays with its new
// texts. Either way the list goes on to its end.
TEST_F(PlayListRunTest, FilesThatChangeAfterTheCheckNeverEndTheList) {
  struct Case {
    const char* what;
    std::size_t keptBytes;
    bool deletedPlays;
    std::string replacedComment;  // the first comment line the replaced file plays with
    int status;
  };
  const Case cases[] = {
      {"kept from the check", kKeptModuleBytes, true, "Greetings to every listener", 0},
      {"read at their turn", 0, false, "bass", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string first = WriteModule("firstone.s3m", NineLineSong());
    const std::string deleted = WriteModule("deletedx.s3m", NineLineSong());
    const std::string replaced = WriteModule("replaced.s3m", NineLineSong());
    playFiles_ = {first, deleted, replaced};
    keptModuleBytes_ = c.keptBytes;
    problems_.str("");
    bool deletedPlayed = false;
    std::string replacedComment;
    const auto stopAtOnce = [this] {
      Press(kEsc);
      Press(kEsc);
    };
    const int status = Run({
        {[&] { return PlayingFile("FIRSTONE.S3M"); },
         [&] {
           fs::remove(deleted);
           WriteModule("replaced.s3m", TwentyChannelSong());
           stopAtOnce();
         }},
        {[&] { return PlayingFile("DELETEDX.S3M") || PlayingFile("REPLACED.S3M"); },
         [&] {
           deletedPlayed = PlayingFile("DELETEDX.S3M");
           if (deletedPlayed) stopAtOnce();
         }},
        {[&] { return PlayingFile("REPLACED.S3M"); },
         [&] {
           replacedComment = Text(4, 29, 38);
           stopAtOnce();
         }},
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(deletedPlayed, c.deletedPlays);
    std::string comment = c.replacedComment;
    comment.resize(38, ' ');
    EXPECT_EQ(replacedComment, Dotted(comment));
    EXPECT_EQ(problems_.str(), c.deletedPlays ? "" : deleted + ": no such file\n");
    EXPECT_EQ(frontEnd_->ConsoleLines().back().text, "Thanks for listening Orvesta...");
  }
}

TEST_F(PlayListRunTest, TheStatusSaysWhetherEveryFileCouldBePlayed) {
  playFiles_ = {WriteModule("wide.s3m", TwentyChannelSong())};
  EXPECT_EQ(Run({WhenPlaying([&] { Press(kEsc); })}), 0);
  EXPECT_EQ(problems_.str(), "");
  EXPECT_EQ(frontEnd_->ConsoleLines().back().text, "Thanks for listening Orvesta...");
}

TEST_F(PlayListRunTest, NothingToPlayEndsBeforeAnythingIsShown) {
  const std::string text = folder_ / "notes.s3m";
  std::ofstream(text) << "not a module";
  playFiles_ = {text, folder_.string()};
  EXPECT_EQ(Run({}), 1);
  EXPECT_EQ(problems_.str(),
            text + ": not an S3M module\n" + folder_.string() + ": is a directory\n");
  EXPECT_EQ(frontEnd_->FramesPresented(), 0);
  EXPECT_TRUE(frontEnd_->ConsoleLines().empty());
}

}  // namespace
}  // namespace orvesta::driver
