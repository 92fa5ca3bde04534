/*
 * Feeds byte strings to TerminalInputDecoder and compares the key, break and report events that
 * come out with expected lists. One table of cases runs twice, once as a single read and once a
 * byte at a time, so a sequence must decode the same however it is split. The LoneEscTest cases
 * then move a hand-made clock through Feed, Deadline and Expire to pin down when a pending Esc
 * stops being the start of a sequence. No real time passes, as each call is told the time. Events
 * are compared as text made by Describe.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "frontend/TerminalInput.h"

namespace orvesta::frontend {
namespace {

using namespace std::chrono_literals;
namespace scan = screen::scan;

// A key without a character: character 0, told apart by its scan code alone, as the arrows and
// function keys are.
TerminalInputEvent Ext(std::uint8_t scanCode) {
  return {screen::Key{0, scanCode}, false};
}
// The scan code defaults to 0 because plain text is expected without one: Chr('a') reads as
// "(97,0) " in Describe.
TerminalInputEvent Chr(std::uint8_t character, std::uint8_t scanCode = 0) {
  return {screen::Key{character, scanCode}, false};
}
const TerminalInputEvent kBreak{screen::Key{}, true};
// These constants are built at start-up in the order they stand here, so they must stay above
// kCases, which copies them.
const TerminalInputEvent kEsc = Chr(27, scan::kEsc);
const TerminalInputEvent kEnter = Chr(13, scan::kEnter);
TerminalInputEvent Report(TerminalReport report) {
  return {screen::Key{}, false, report};
}

// Turns a list into one string, so that a failed comparison shows both whole sequences, and order
// and count are compared along with the values. An up arrow followed by the letter q shows as its
// two pairs in that order, and an empty list as "".
std::string Describe(const std::vector<TerminalInputEvent>& events) {
  std::string text;
  for (const TerminalInputEvent& e : events) {
    text += e.isBreak ? "break "
                      : "(" + std::to_string(e.key.character) + "," +
                            std::to_string(e.key.scanCode) + ") ";
  }
  return text;
}

struct Case {
  const char* name;
  // A hex escape takes in every hex digit after it, so a literal is split where the next character
  // is one: "a\x03" "b" is three bytes, while "\x03b" would be read as a single escape.
  std::string bytes;  // all read at once
  std::vector<TerminalInputEvent> expected;
};

// What one read of these bytes gives, with no time passing.
const Case kCases[] = {
    {"xterm arrows",
     "\x1b[A\x1b[B\x1b[C\x1b[D",
     {Ext(scan::kUp), Ext(scan::kDown), Ext(scan::kRight), Ext(scan::kLeft)}},
    {"application-mode arrows",
     "\x1bOA\x1bOB\x1bOC\x1bOD",
     {Ext(scan::kUp), Ext(scan::kDown), Ext(scan::kRight), Ext(scan::kLeft)}},
    {"modified arrows are the plain keys",
     "\x1b[1;5A\x1b[1;2B\x1b[1;3C\x1b[a\x1bOd",
     {Ext(scan::kUp), Ext(scan::kDown), Ext(scan::kRight), Ext(scan::kUp), Ext(scan::kLeft)}},
    {"Home and End, all forms",
     "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1bOH\x1bOF\x1b[1;5H",
     {Ext(scan::kHome), Ext(scan::kEnd), Ext(scan::kHome), Ext(scan::kEnd), Ext(scan::kHome),
      Ext(scan::kEnd), Ext(scan::kHome), Ext(scan::kEnd), Ext(scan::kHome)}},
    {"editing keys",
     "\x1b[5~\x1b[6~\x1b[2~\x1b[3~\x1b[5;5~\x1b[6^",
     {Ext(scan::kPageUp), Ext(scan::kPageDown), Ext(scan::kInsert), Ext(scan::kDelete),
      Ext(scan::kPageUp), Ext(scan::kPageDown)}},
    {"F1-F4 xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Ext(59), Ext(60), Ext(61), Ext(62)}},
    {"F1-F4 VT220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {Ext(59), Ext(60), Ext(61), Ext(62)}},
    {"F1-F5 Linux console",
     "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     {Ext(59), Ext(60), Ext(61), Ext(62), Ext(63)}},
    // Shift, Ctrl and Alt give the function keys the PC's codes of their own (Shift 84-93,
    // Ctrl 94-103, Alt 104-113), in every form a terminal sends; Alt counts before Ctrl.
    {"F1 with Shift, Ctrl, Alt, Meta",
     "\x1b[1;2P\x1b[1;5P\x1b[1;3P\x1b[1;9P",
     {Ext(84), Ext(94), Ext(104), Ext(104)}},
    {"F4 with Shift and Ctrl, then Ctrl and Alt", "\x1b[1;6S\x1b[1;7S", {Ext(97), Ext(107)}},
    {"F1 modified in the SS3 form", "\x1bO2P\x1bO5Q", {Ext(84), Ext(95)}},
    {"F5 and F10 modified in the VT220 form",
     "\x1b[15;2~\x1b[21;5~\x1b[21;3~",
     {Ext(88), Ext(103), Ext(113)}},
    {"F1 modified in rxvt's forms", "\x1b[11^\x1b[11@", {Ext(94), Ext(94)}},
    {"F5-F10",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {Ext(63), Ext(64), Ext(65), Ext(66), Ext(67), Ext(68)}},
    {"Enter as CR and as LF", "\r\n", {kEnter, kEnter}},
    {"Backspace as DEL and as BS",
     "\x7f\x08",
     {Chr(8, scan::kBackspace), Chr(8, scan::kBackspace)}},
    {"Tab", "\t", {Chr(9, scan::kTab)}},
    {"Ctrl-C is the break key",
     "a\x03"
     "b",
     {Chr('a'), kBreak, Chr('b')}},
    {"plain text", "+-x ", {Chr('+'), Chr('-'), Chr('x'), Chr(' ')}},
    {"Esc Esc: the first is a key", "\x1b\x1b[A", {kEsc, Ext(scan::kUp)}},
    {"Esc then a control byte", "\x1b\r", {kEsc, kEnter}},
    {"UTF-8 to code page 437",
     "\xc3\xa9\xc3\x84\xe2\x96\x88\xc2\xbd",
     {Chr(0x82), Chr(0x8E), Chr(0xDB), Chr(0xAB)}},
    {"unmappable UTF-8 dropped",
     "\xe2\x82\xac"
     "a\xf0\x9f\x98\x80",
     {Chr('a')}},
    {"invalid UTF-8 dropped", "\xc3(\x80\xff\xc0\xafz", {Chr('('), Chr('z')}},
    {"unknown sequences dropped whole",
     "\x1b[99~\x1b[?1;2u\x1b[200~\x1bOx\x1b[[Zq\x1bxy\x1b]11;rgb:0/0/0\a\x1bPzz\x1b\\",
     {Chr('q'), Chr('y')}},
    {"the terminal's answers come as reports among the keys",
     "a\x1b]4;16;rgb:0000/0000/0000\x1b\\b\x1b]4;16;rgb:00/00/00\a\x1bP>|tmux 3.3a\x1b\\"
     "\x1bP>|tmux 3.2a\x1b\\\x1bP>|tmux next-3.4\x1b\\\x1bP>|tmux 3.10\x1b\\\x1bP>|XTerm(379)\x1b\\"
     "\x1b[?64;1;2c\x1b[A",
     {Chr('a'), Report(TerminalReport::kPaletteEntry), Chr('b'),
      Report(TerminalReport::kPaletteEntry), Report(TerminalReport::kTmuxWithPalette),
      Report(TerminalReport::kTmuxWithPalette), Report(TerminalReport::kTmuxWithPalette),
      Report(TerminalReport::kDeviceAttributes), Ext(scan::kUp)}},
    {"a sequence broken by a control byte", "\x1b[1\r", {kEnter}},
    {"an endless sequence is dropped", "\x1b[" + std::string(100, '1') + "Az", {Chr('z')}},
};

// GoogleTest finds this through the argument's namespace and prints the case's name instead of its
// raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class DecodeTest : public testing::TestWithParam<Case> {};

TEST_P(DecodeTest, OneRead) {
  TerminalInputDecoder decoder;
  const Case& c = GetParam();
  EXPECT_EQ(Describe(decoder.Feed(c.bytes, TerminalTime{0})), Describe(c.expected));
  // A deadline exists only while bytes wait for more, so a case in the table has to end on a
  // finished or dropped sequence; one ending in a bare Esc would fail here.
  EXPECT_FALSE(decoder.Deadline().has_value()) << "nothing left half-read";
}

TEST_P(DecodeTest, ByteByByte) {
  // Sequences split across reads arrive the same, as long as they arrive in time.
  TerminalInputDecoder decoder;
  const Case& c = GetParam();
  std::vector<TerminalInputEvent> events;
  TerminalTime now{0};
  for (char byte : c.bytes) {
    for (const auto& e : decoder.Feed(std::string(1, byte), now)) events.push_back(e);
    // Far below the 30 ms an Esc waits: even a case of some hundred bytes is through in a
    // millisecond or two, so no sequence expires midway.
    now += 10us;
  }
  EXPECT_EQ(Describe(events), Describe(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Keys, DecodeTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so "F1-F4 xterm" becomes "F1_F4_xterm". Two case names must still
                           // differ after that, as duplicates are refused.
                           std::string name;
                           for (const char* p = param.param.name; *p; ++p) {
                             // The cast is needed because isalnum is undefined for a negative
                             // char.
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

TEST(LoneEscTest, IsTheEscKeyOnceItsTimeIsUp) {
  TerminalInputDecoder decoder;
  // Nothing comes out yet, since an Esc may be the first byte of a sequence.
  EXPECT_TRUE(decoder.Feed("\x1b", TerminalTime{1000ms}).empty());
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), TerminalTime{1030ms});
  // The limit is 30 ms and inclusive: at 1029 ms the Esc still waits, at 1030 ms it is a key.
  EXPECT_TRUE(decoder.Expire(TerminalTime{1029ms}).empty());
  EXPECT_EQ(Describe(decoder.Expire(TerminalTime{1030ms})), Describe({kEsc}));
  // The Esc was handed out once and is no longer pending.
  EXPECT_TRUE(decoder.Expire(TerminalTime{2000ms}).empty());
}

TEST(LoneEscTest, BytesWithinTheTimeContinueTheSequence) {
  TerminalInputDecoder decoder;
  EXPECT_TRUE(decoder.Feed("\x1b", TerminalTime{0ms}).empty());
  EXPECT_TRUE(decoder.Feed("[", TerminalTime{10ms}).empty());
  // 29 ms after the Esc is still inside the limit, so the three reads make one arrow.
  EXPECT_EQ(Describe(decoder.Feed("B", TerminalTime{29ms})), Describe({Ext(scan::kDown)}));
}

TEST(LoneEscTest, BytesAfterTheTimeAreKeysOfTheirOwn) {
  // The Esc key, then "[A" typed by hand: three keys, no arrow made up.
  TerminalInputDecoder decoder;
  EXPECT_TRUE(decoder.Feed("\x1b", TerminalTime{0ms}).empty());
  // Feed settles the overdue Esc by itself, without a call to Expire, before it looks at the new
  // byte; hence two events from one byte.
  EXPECT_EQ(Describe(decoder.Feed("[", TerminalTime{40ms})), Describe({kEsc, Chr('[')}));
  EXPECT_EQ(Describe(decoder.Feed("A", TerminalTime{41ms})), Describe({Chr('A')}));
}

TEST(LoneEscTest, AnUnfinishedLongerSequenceIsDroppedNotTakenAsEsc) {
  TerminalInputDecoder decoder;
  EXPECT_TRUE(decoder.Feed("\x1b[1;", TerminalTime{0ms}).empty());
  // Only an Esc standing alone turns into a key. Here "[1;" has followed it, so the whole
  // remainder goes without an event, and the x after it starts afresh.
  EXPECT_TRUE(decoder.Expire(TerminalTime{30ms}).empty());
  EXPECT_EQ(Describe(decoder.Feed("x", TerminalTime{31ms})), Describe({Chr('x')}));
}

TEST(LoneEscTest, SecondEscRestartsTheClock) {
  TerminalInputDecoder decoder;
  decoder.Feed("\x1b", TerminalTime{0ms});
  // The second Esc proves the first was a key, which comes out at once, and now waits itself.
  EXPECT_EQ(Describe(decoder.Feed("\x1b", TerminalTime{20ms})), Describe({kEsc}));
  // 40 ms is past the first Esc's limit but only 20 ms after the second, whose time is up at 20 +
  // 30 = 50 ms.
  EXPECT_TRUE(decoder.Expire(TerminalTime{40ms}).empty());
  EXPECT_EQ(Describe(decoder.Expire(TerminalTime{50ms})), Describe({kEsc}));
}

}  // namespace
}  // namespace orvesta::frontend
