/*
 * Holds the fixed texts and figures of the six songs and finds a song's entry by its number or by
 * a row of the menu. The texts are constants with static lifetime, and the table at the end ties
 * each song's menu line, comment and sample names to its file name and exact size. A song's place
 * in that table is its number less one, so the order of the entries matters. A menu row is first
 * turned into a song number and then looked up; the order of checking is derived from the table on
 * each call.
 */
#include "catalogue/SongCatalogue.h"

#include <algorithm>
#include <cassert>

namespace orvesta::catalogue {
namespace {

// The "Song No." tag of a menu line sits between two code-page-437 bullets (F9h).

constexpr std::string_view kMenuLine1 =
    "\xF9"
    "Song No.1"
    "\xF9"
    "  - kelvrane.s3m - Birth                - 3:19  14Chn  561Kb  16Smp";
// The bullet stands in a literal of its own because a hex escape takes in every hex digit that
// follows it; text starting with A to F or a digit would otherwise become part of the escape. The
// size shown is the table's byte count over 1024, rounded to the nearest: 339672 / 1024 = 331.7,
// shown as 332Kb.
constexpr std::string_view kMenuLine2 =
    "\xF9"
    "Song No.2"
    "\xF9"
    "  -  ancient.s3m - Ancient              - 3:OO  14Chn  332Kb  17Smp";
// The sample count has to agree with the song's name list: ten here, written with the letter O.
constexpr std::string_view kMenuLine3 =
    "\xF9"
    "Song No.3"
    "\xF9"
    "  -     data.s3m - Data-phobia          - 4:O1  14Chn  251Kb  1OSmp";
// The 17 samples are the named ones; the list has 18 places because its tenth is empty.
constexpr std::string_view kMenuLine4 =
    "\xF9"
    "Song No.4"
    "\xF9"
    "  -  no_good.s3m - No good forever      - 3:O2  1OChn  453Kb  17Smp";
constexpr std::string_view kMenuLine5 =
    "\xF9"
    "Song No.5"
    "\xF9"
    "  -    brain.s3m - Brain wave           - 6:1O  12Chn  331Kb  22Smp";
// File names are padded on the left to 12 characters and titles on the right to 21, so that the
// columns of the six lines stand under each other. Here that takes three spaces before the name
// and two after the title.
constexpr std::string_view kMenuLine6 =
    "\xF9"
    "Song No.6"
    "\xF9"
    "  -    above.s3m - Above the clouds...  - 2:49  16Chn  378Kb  16Smp";

// Every comment line is exactly as wide as the comment field, so drawing a line overwrites the
// whole row of the field.
constexpr std::array<std::string_view, 11> kComment1{
    "Birth was the first song I finished   ", "for this disk. It starts from a single",
    "lonely pad and a rain loop, and the   ", "beat only comes in after a long       ",
    "breath. I wanted the feeling of       ", "something waking up slowly. The two   ",
    "Kelvrane samples are one chord split  ", "into left and right, so the intro     ",
    "floats between your speakers. Turn it ", "up when the bass kick arrives and let ",
    "the trance lead carry you away.       ",
};
// The array size must match the number of lines. One literal too many does not compile, but one
// too few compiles and leaves an empty view at the end, which has none of the 38 characters that
// cover a row.
constexpr std::array<std::string_view, 10> kComment2{
    "A calmer piece after the rush of the  ", "first song. Two flute samples play a  ",
    "simple old-sounding melody over soft  ", "hihats and a round synth bass. I kept ",
    "the drums light on purpose, so the    ", "flutes have room to breathe. The sung ",
    "voice in the middle part is only a    ", "short sample, stretched over a few    ",
    "notes. Close your eyes and picture    ", "stones, moss and a fire burning low.  ",
};
// The literals read left to right, two to a source line. A comma lost between two of them would
// join them into one line of 76 characters and leave the last element empty.
constexpr std::array<std::string_view, 11> kComment3{
    "Pure techno, cold and fast. The whole ", "song is built on a tight hihat and a  ",
    "trance bass drum that never lets go.  ", "I was afraid of all the numbers while ",
    "writing it, hence the name: too many  ", "pattern rows, too many effects on     ",
    "every channel. Watch the command      ", "column, it hardly ever stands still.  ",
    "The synth stabs answer each other     ", "across the stereo field. Best played  ",
    "loud and late at night.               ",
};
// Comments differ in length, from 6 to 11 lines, so code that walks one must go by its own size.
constexpr std::array<std::string_view, 6> kComment4{
    "A synth-driven track with a heavy     ", "bassline and wide detuned leads. The  ",
    "voice samples come from one take,     ", "chopped into three slots. Nothing is  ",
    "good forever, but this groove tries   ", "hard to last a little while longer.   ",
};
constexpr std::array<std::string_view, 6> kComment5{
    "House with piano chords and congas,   ", "the longest song on the disk. Three   ",
    "acid resonance samples slide into     ", "each other while the organ holds the  ",
    "ground. Let it roll, and your brain   ", "will find the wave all by itself.     ",
};
constexpr std::array<std::string_view, 11> kComment6{
    "The last song and the brightest one.  ", "After all the dark basslines I wanted ",
    "something that lifts you up. Tribal   ", "drums open it, then strings and two   ",
    "trance accords climb a little higher  ", "with every pattern. A crash cymbal    ",
    "marks each new part, and the blown    ", "bass keeps it all warm underneath.    ",
    "Thanks for listening to the whole     ", "disk, and see you again somewhere     ",
    "above the clouds...                   ",
};

// Names use the letter O for zero, as every number on the screens does.
constexpr std::array<std::string_view, 16> kSamples1{
    "Kelvrane-Left", "Kelvrane-Right", "RainEffect",    "Storm",        "Snare",     "Clap",
    "9O9.Snare",     "Cymbal",         "TechnoHihat",   "BassDrum",     "RaveSynth", "BassKick",
    "Cresc.Cymbal",  "BassEffect",     "GM-Synth.Edit", "Guru.Bassline"};
// A name's place is its instrument number less one, so names cannot be reordered or left out. A
// name alone does not identify a sample: "Clap" is instrument 12 here and 6 in the first song.
constexpr std::array<std::string_view, 17> kSamples2{
    "ShortCym",  "OpenHihat", "ClosedHihat",   "Flute O1",    "Flute O2",    "Sing",
    "SynthBass", "Snare",     "Pro HC Synth",  "HC BassKick", "CrashCymbal", "Clap",
    "SoftHihat", "ENQ-Piano", "Dist.Drumline", "GM-Violin",   "Cresc.Cymbal"};
constexpr std::array<std::string_view, 10> kSamples3{
    "TranceSynth", "TranceString",  "BassSynth", "TechnoHihat", "CrashCymbal",
    "Clap",        "Bassline.Edit", "HC.Synth",  "9O9.Snare",   "TranceBassDrum"};
// Instrument 10 of this song has no name: its field shows only dots.
constexpr std::array<std::string_view, 18> kSamples4{
    "ProSynth2-Raw", "ProSynth2-Loop", "DeepSynth",   "Pro.BasslineO2", "Pro.BasslineO1",
    "Pro.BassDrum",  "Synth1",         "Synth1",      "Synth1",         "",
    "Pro.Bassline",  "Crash.Bass",     "Voice.Drums", "Pro.Druml.2",    "Pro.Druml.1",
    "Voice",         "Voice",          "Voice"};
// The longest of the six lists, with 22 names.
constexpr std::array<std::string_view, 22> kSamples5{
    "OpenHihat", "Bass",       "BD-Drumline", "Conga O1",      "Conga O2",      "TechnoHihat",
    "Snare",     "Clap",       "CrashCymbal", "9O9-BassDrum",  "GM-Synth.Edit", "Synth",
    "AcidResO1", "AcidResO2",  "AcidResO3",   "KorgDeepOrgan", "Piano",         "BlowBass",
    "HouseTom",  "PianoAccO1", "PianoAccO2",  "PianoAccO3"};
constexpr std::array<std::string_view, 16> kSamples6{
    "BassDrum",     "Tribal Tom",    "Tribal Snare",  "Conga",       "Clap",     "Hihat",
    "Techno Hihat", "Snare",         "Synth",         "CrashCymbal", "BlowBass", "GM-Synth",
    "RaveString",   "Trance Acc.O1", "Trance Acc.O2", "String"};

}  // namespace

// Sizes are exact byte counts: the start-up check refuses a file of any other size.
const std::array<SongEntry, kSongCount> SongCatalogue{{
    {4, "KELVRANE.S3M", 574730, 1, kMenuLine1, kComment1, kSamples1},
    {7, "ANCIENT.S3M", 339672, 5, kMenuLine2, kComment2, kSamples2},
    {10, "DATA.S3M", 256561, 2, kMenuLine3, kComment3, kSamples3},
    {13, "NO_GOOD.S3M", 463490, 4, kMenuLine4, kComment4, kSamples4},
    {16, "BRAIN.S3M", 339278, 3, kMenuLine5, kComment5, kSamples5},
    {19, "ABOVE.S3M", 387102, 6, kMenuLine6, kComment6, kSamples6},
}};

// The division drops the remainder, so three neighbouring rows share a song: rows 3 to 5 give 1
// and rows 18 to 20 give 6. Rows 0 to 2 give 0, which is no song's number.
int SongNumberOfMenuRow(unsigned menuRow) {
  return static_cast<int>(menuRow / 3);
}

// Numbers start at 1. The caller must keep to the range, since the assert is compiled out when
// NDEBUG is defined. The reference points into the static table, so nothing is copied and the
// caller does not own it.
const SongEntry& SongByNumber(int songNumber) {
  assert(songNumber >= 1 && songNumber <= kSongCount);
  return SongCatalogue[static_cast<std::size_t>(songNumber - 1)];
}

// The row must belong to a song, from 3 to 20; rows outside that give a number SongByNumber does
// not accept.
const SongEntry& SongByMenuRow(unsigned menuRow) {
  return SongByNumber(SongNumberOfMenuRow(menuRow));
}

// Turns the table round: each entry says at which place its song is checked, and the result lists
// the song numbers by place. The places 1, 5, 2, 4, 3, 6 of songs 1 to 6 give the order 1, 3, 5,
// 4, 2, 6.
std::array<int, kSongCount> CheckOrder() {
  std::array<int, kSongCount> order{};
  for (int number = 1; number <= kSongCount; ++number) {
    // The places must be 1 to kSongCount, each used once. A place used twice would keep just the
    // later song and leave a 0 in the place nobody took.
    order[static_cast<std::size_t>(SongByNumber(number).checkOrder - 1)] = number;
  }
  return order;
}

}  // namespace orvesta::catalogue
