// The reader against modules our writer makes (round trips), against the real modules in the
// shared folder (facts from our own reading of their bytes, counts cross-checked with
// libxmp), and against damaged files, which must give a clean error code.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xmp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "sound/s3m/S3mReader.h"
#include "sound/s3m/S3mWriter.h"
#include "testsupport/SharedModules.h"

namespace orvesta::sound::s3m {
namespace {

// Checks what the reader makes of a module's bytes, using three sources of truth. Fixture writes a
// module with known contents, ReadBack builds and reads it, and the round-trip tests compare the
// fields one by one. kRealModules lists expected facts for real songs, which are compared with the
// reader's answer, while libxmp loads the bytes the module kept and gives a second opinion. The
// remaining tests cover broken modules and paths that are missing, empty or not regular files.
const std::filesystem::path kModules = ORVESTA_SHARED_MODULES;

// One digit per instrument in file order, so the marks 1, 0, 1 become "101" and a failed
// comparison shows which instrument differs.
std::string UsedText(const Module& module) {
  std::string text;
  for (std::uint8_t used : module.instrumentUsed) text += used ? '1' : '0';
  return text;
}

// Climbs from -128 to 124 in steps of 4 and starts again every 64 samples. The first value, -128,
// matters: the header test expects it in the file as byte 0. The inner cast to int keeps the
// subtraction signed.
S3mInstrument Saw(std::size_t length, const char* name) {
  S3mInstrument instrument;
  instrument.name = name;
  for (std::size_t i = 0; i < length; ++i) {
    instrument.data.push_back(static_cast<std::int16_t>(static_cast<int>(i % 64) * 4 - 128));
  }
  return instrument;
}

// Three instruments: 1 played in the song, 2 never named, 3 only in pattern 2, which the
// order list does not reach. Channels 0..7 enabled, channel 9 disabled but written to.
S3mWriter Fixture() {
  S3mWriter writer;
  writer.SetSongName("Round trip");
  writer.SetInitialSpeed(3);
  writer.SetInitialTempo(150);
  writer.SetGlobalVolume(48);
  // The stereo flag is the top bit of the stored byte, so 0x30 with true comes back as 0xB0.
  writer.SetMasterVolume(0x30, true);
  writer.EnableChannels(8);
  writer.SetChannel(2, {true, 1, 3});
  S3mInstrument looped = Saw(300, "looped");
  looped.loop = true;
  // The loop end is one past the last looped sample: 300 is the full length of this instrument.
  looped.loopBegin = 100;
  looped.loopEnd = 300;
  looped.c2spd = 16726;
  looped.volume = 50;
  writer.AddInstrument(looped);
  writer.AddInstrument(Saw(10, "unused"));
  S3mInstrument wide = Saw(40, "wide");
  wide.sixteenBit = true;
  writer.AddInstrument(wide);
  for (int i = 0; i < 3; ++i) writer.AddPattern();
  // The events differ in which columns they fill, so that the mask test sees several combinations:
  // all columns here, then a note alone, a volume alone and a command alone.
  writer.SetEvent(0, 0, 0, {0, S3mNote(4, 9), 1, 64, S3mCommand('A'), 4});
  writer.SetEvent(0, 16, 5, {0, kNoteOff, 0, kEmptyVolume, 0, 0});
  writer.SetEvent(0, 63, 6, {0, kEmptyNote, 0, 20, 0, 0});
  writer.SetEvent(1, 32, 4, {0, kEmptyNote, 0, kEmptyVolume, S3mCommand('S'), 0xC3});
  writer.SetEvent(1, 33, 9, {0, S3mNote(2, 0), 1, kEmptyVolume, 0, 0});  // disabled channel
  // Volume 0 is a real volume, not kEmptyVolume, so it must be written and its mask bit set.
  writer.SetEvent(2, 5, 1, {0, S3mNote(7, 11), 3, 0, S3mCommand('T'), 0x80});
  // 254 is a marker to step over and 255 an end marker. The song length is 4 because the 254
  // between played patterns counts and the trailing 255s do not.
  writer.SetOrders({0, 254, 1, 0, 255, 255});
  return writer;
}

// EXPECT is used since ASSERT cannot return from a function that has a result. After a failure the
// test goes on with whatever module came back, so tests that index its lists check their size
// first.
Module ReadBack(const S3mWriter& writer) {
  const S3mBuildResult built = writer.Build();
  EXPECT_TRUE(built.Ok()) << built.error;
  Module module;
  EXPECT_EQ(ReadS3m(built.bytes, module), SoundError::kOk);
  return module;
}

TEST(S3mReaderRoundTrip, FactsComeBackAsWritten) {
  const Module module = ReadBack(Fixture());
  EXPECT_EQ(std::string(module.songName.data(), 10), "Round trip");
  // The name field has 28 bytes, 0 to 27; after the ten letters it must be filled with zeros up to
  // its end.
  EXPECT_EQ(module.songName[10], 0);
  EXPECT_EQ(module.songName[27], 0);
  EXPECT_EQ(module.songLength, 4);  // the two end markers at the end do not count
  EXPECT_EQ(module.instrumentCount, 3);
  EXPECT_EQ(module.patternCount, 3);
  EXPECT_EQ(module.channelCount, 7);  // channel 6 is the highest enabled one used
  // The third instrument counts as used although its pattern 2 is not in the order list: the marks
  // come from the patterns, played or not.
  EXPECT_EQ(UsedText(module), "101");
  EXPECT_EQ(module.initialSpeed, 3);
  EXPECT_EQ(module.initialTempo, 150);
  EXPECT_EQ(module.globalVolume, 48);
  EXPECT_EQ(module.masterVolumeByte, 0xB0);
  // The list keeps its markers and all six entries; songLength alone leaves out the trailing end
  // markers.
  EXPECT_EQ(module.orders, (std::vector<std::uint8_t>{0, 254, 1, 0, 255, 255}));
  EXPECT_EQ(module.channelSettings[0], 0);
  EXPECT_EQ(module.channelSettings[1], 8);
  EXPECT_EQ(module.channelSettings[2], 1);
  // Channel 8 was not enabled, which the file shows as 255.
  EXPECT_EQ(module.channelSettings[8], 255);
  EXPECT_TRUE(module.hasDefaultPanning);
  // 0x20 says that the channel has a panning of its own and the low digit is the position, here 3.
  // Channel 0 was given none and stays 0.
  EXPECT_EQ(module.defaultPanning[2], 0x23);
  EXPECT_EQ(module.defaultPanning[0], 0);
}

TEST(S3mReaderRoundTrip, EventsComeBackWithTheirMaskBytes) {
  const S3mWriter writer = Fixture();
  Module module = ReadBack(writer);
  S3mWriter expected = Fixture();
  // The writer leaves masks to Build; fill in what it wrote to compare whole patterns.
  expected.PatternAt(0).rows[0][0].mask = 0xE0;
  // A mask is the channel number in the low five bits plus 0x20 for note and instrument, 0x40 for
  // volume and 0x80 for command. A note on channel 5 gives 0x20 + 5 = 0x25, a volume on channel 6
  // gives 0x40 + 6 = 0x46.
  expected.PatternAt(0).rows[16][5].mask = 0x25;
  expected.PatternAt(0).rows[63][6].mask = 0x46;
  expected.PatternAt(1).rows[32][4].mask = 0x84;
  // The event on the disabled channel 9 is kept in the pattern (0x20 + 9), even though it does not
  // raise the channel count.
  expected.PatternAt(1).rows[33][9].mask = 0x29;
  expected.PatternAt(2).rows[5][1].mask = 0xE1;
  ASSERT_EQ(module.patterns.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    for (int row = 0; row < kRowsPerPattern; ++row) {
      // Goes over all the cells, not just the written ones, so an event landing in a wrong place
      // is found too.
      for (int channel = 0; channel < kS3mChannels; ++channel) {
        const PatternEvent& got = module.patterns[p].rows[row][channel];
        const PatternEvent& want = expected.PatternAt(p).rows[row][channel];
        EXPECT_TRUE(got.mask == want.mask && got.note == want.note &&
                    got.instrument == want.instrument && got.volume == want.volume &&
                    got.command == want.command && got.parameter == want.parameter)
            << "pattern " << p << " row " << row << " channel " << channel;
      }
    }
  }
}

TEST(S3mReaderRoundTrip, InstrumentHeadersAndSamplePlaces) {
  const S3mBuildResult built = Fixture().Build();
  Module module;
  ASSERT_EQ(ReadS3m(built.bytes, module), SoundError::kOk);
  ASSERT_EQ(module.instruments.size(), 3u);
  const InstrumentInfo& looped = module.instruments[0];
  EXPECT_EQ(looped.type, 1);
  EXPECT_EQ(std::string(looped.name.data()), "looped");
  EXPECT_EQ(looped.length, 300u);
  EXPECT_EQ(looped.loopBegin, 100u);
  EXPECT_EQ(looped.loopEnd, 300u);
  // Bit 1 is the loop, bit 4 is 16-bit data; the wide instrument below has the second without the
  // first.
  EXPECT_EQ(looped.flags, 1);
  EXPECT_EQ(looped.volume, 50);
  EXPECT_EQ(looped.c2spd, 16726u);
  EXPECT_FALSE(looped.truncated);
  EXPECT_EQ(built.bytes.at(looped.dataOffset), 0);  // -128 stored unsigned
  const InstrumentInfo& wide = module.instruments[2];
  EXPECT_EQ(wide.flags, 4);
  EXPECT_EQ(wide.length, 40u);
  // The length counts samples, not bytes: 40 samples of 16 bits take 80 bytes, and they are the
  // last thing in the file.
  EXPECT_EQ(wide.dataOffset + 80u, built.bytes.size());
  EXPECT_EQ(module.fileBytes, built.bytes);
}

TEST(S3mReaderRoundTrip, PaddedFileReadsTheSame) {
  S3mWriter writer = Fixture();
  // The bigger file must not change what the header says: the last sample still has 40 samples and
  // is not stretched to the end.
  writer.PadToSize(250000);
  const Module module = ReadBack(writer);
  EXPECT_EQ(module.fileBytes.size(), 250000u);
  EXPECT_EQ(module.songLength, 4);
  EXPECT_EQ(module.instruments[2].length, 40u);
  EXPECT_FALSE(module.instruments[2].truncated);
}

TEST(S3mReaderRoundTrip, PatternLengthWithOrWithoutItsOwnTwoBytes) {
  // Some trackers store the packed length without the length word itself; the events must
  // come out the same either way.
  S3mWriter writer;
  writer.EnableChannels(4);
  writer.AddPattern();
  for (int row = 0; row < kRowsPerPattern; ++row) {
    writer.SetEvent(0, row, 3, {0, S3mNote(3, row % 12), 0, kEmptyVolume, S3mCommand('D'), 1});
  }
  writer.SetOrders({0});
  std::vector<std::uint8_t> bytes = writer.Build().bytes;
  // With one order and no instruments, the first pattern pointer lies right after the order at
  // 0x60 + 1.
  const std::size_t pattern = (bytes[0x61] | (bytes[0x62] << 8)) * 16u;
  // Here 386: each of the 64 rows takes a mask, two note bytes, two command bytes and a row end, 6
  // in all, plus the length word.
  const int counted = bytes[pattern] | (bytes[pattern + 1] << 8);
  for (int length : {counted, counted - 2}) {
    bytes[pattern] = static_cast<std::uint8_t>(length);
    bytes[pattern + 1] = static_cast<std::uint8_t>(length >> 8);
    Module module;
    ASSERT_EQ(ReadS3m(bytes, module), SoundError::kOk) << length;
    // Row 63 is the last one packed, so ending two bytes early would cut its entry. Its note is 63
    // % 12 = 3.
    EXPECT_EQ(module.patterns[0].rows[63][3].note, S3mNote(3, 3)) << length;
    EXPECT_EQ(module.patterns[0].rows[63][3].command, S3mCommand('D')) << length;
  }
}

TEST(S3mReaderRoundTrip, ChannelCountRules) {
  struct Case {
    const char* what;
    int enabledChannels;
    // Expected is the highest enabled channel with an event, plus one: events on 3 and 11 give 12,
    // while 1, 7 and 20 with four channels enabled give 2. It never falls below 1.
    std::vector<int> channelsWithEvents;
    int expected;
  };
  const Case cases[] = {
      {"no events at all still plays one channel", 4, {}, 1},
      {"only channel 0", 4, {0}, 1},
      {"gaps below the highest channel count", 16, {3, 11}, 12},
      {"events on disabled channels are ignored", 4, {1, 7, 20}, 2},
      {"all 32 channels", 32, {31}, 32},
  };
  for (const Case& c : cases) {
    S3mWriter writer;
    writer.EnableChannels(c.enabledChannels);
    writer.AddPattern();
    int row = 0;
    for (int channel : c.channelsWithEvents) {
      // A volume without a note is enough to make a channel count. Each event gets its own row.
      writer.SetEvent(0, row++, channel, {0, kEmptyNote, 0, 32, 0, 0});
    }
    writer.SetOrders({0});
    EXPECT_EQ(ReadBack(writer).channelCount, c.expected) << c.what;
  }
}

TEST(S3mReaderRoundTrip, LibxmpAgreesOnAWrittenModule) {
  S3mWriter writer = Fixture();
  writer.PadToSize(300000);
  const S3mBuildResult built = writer.Build();
  Module module;
  ASSERT_EQ(ReadS3m(built.bytes, module), SoundError::kOk);
  xmp_context context = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(context, module.fileBytes.data(),
                                        static_cast<long>(module.fileBytes.size())),
            0);
  xmp_module_info info;
  xmp_get_module_info(context, &info);
  // libxmp keeps only the patterns up to the highest one the order list plays: 0 and 1 here.
  EXPECT_EQ(info.mod->pat, 2);
  EXPECT_EQ(info.mod->ins, module.instrumentCount);
  EXPECT_EQ(info.mod->spd, module.initialSpeed);
  EXPECT_EQ(info.mod->bpm, module.initialTempo);
  EXPECT_EQ(info.mod->xxs[0].len, static_cast<int>(module.instruments[0].length));
  // The module goes before its context, and info.mod points into the loaded module, so the checks
  // above must come first.
  xmp_release_module(context);
  xmp_free_context(context);
}

// Facts of the real modules, from our own reading of their bytes.
struct RealModule {
  const char* file;
  // Orders up to the trailing end markers, as in songLength of Module.
  int songLength;
  int instrumentCount;
  int patternCount;
  // Highest enabled channel that has an event, plus one, so it may be smaller than the number of
  // channels enabled in the file.
  int channelCount;
  int speed;
  int tempo;
  // In the form UsedText makes: one digit per instrument, hence as long as instrumentCount.
  const char* used;
  const char* name;
};

// To add a song, fill in all the columns: both tests below go through the whole table, and the
// second also compares its files with libxmp. Neighbouring string literals join, so data_jack's
// marks form one text.
const RealModule kRealModules[] = {
    {"AdlibZeroVolumeNote.s3m", 1, 1, 1, 1, 6, 125, "1", "Should hear two notes"},
    {"AmigaLimits.s3m", 1, 1, 1, 2, 6, 125, "1", "Amigaaaaaaaaaaaaaaah Limits"},
    {"FreqLimits.s3m", 1, 1, 1, 1, 6, 125, "1", "Frequency Limits"},
    {"LoopReset.s3m", 4, 1, 3, 1, 6, 125, "1", "Pat transition resets loops"},
    {"NOP.s3m", 1, 1, 1, 1, 6, 125, "1", "Arpeggio J37"},
    {"NoCombinedSlidesOnFirstTick-Fast.s3m", 1, 2, 1, 2, 4, 64, "11", ""},
    {"NoCombinedSlidesOnFirstTick-Normal.s3m", 1, 2, 1, 2, 4, 64, "11", ""},
    {"OffsetLoopWraparound.s3m", 1, 2, 1, 2, 6, 160, "11", ""},
    {"OffsetPastSampleEnd.s3m", 1, 2, 1, 2, 6, 125, "11", ""},
    {"OxxMemory.s3m", 1, 1, 1, 1, 6, 55, "1", "Should remain silent"},
    {"OxxMemoryWithRetrig.s3m", 1, 1, 1, 2, 6, 64, "1", "232 2332 32 232 32"},
    {"ParamMemory.s3m", 2, 2, 2, 2, 6, 100, "11", "Weird param memory"},
    {"PatternDelays.s3m", 1, 3, 1, 4, 6, 125, "111", "Pattern Delays"},
    {"PatternDelaysRetrig.s3m", 1, 2, 1, 5, 6, 125, "11", "Pattern Delays"},
    {"PeriodLimit.s3m", 1, 1, 1, 2, 6, 40, "1", ""},
    {"PeriodLimitUpper.s3m", 1, 4, 1, 2, 6, 48, "1111", "Max Period Limit with SBdrv"},
    {"PortaAfterArp.s3m", 1, 2, 1, 2, 6, 125, "11", ""},
    {"PortaSmpChange.s3m", 1, 3, 1, 2, 6, 125, "111", ""},
    {"RetrigAfterNoteCut.s3m", 1, 2, 1, 2, 6, 125, "10", "Left = Right Channel"},
    {"RetrigSlide.s3m", 1, 3, 1, 3, 5, 125, "111", "Chn1 + Chn2 = Chn3"},
    {"TonePortamentoWithAdlibNote.s3m", 1, 1, 1, 2, 16, 64, "1", "Left Chn = Right Chn"},
    {"VibratoTypeChange.s3m", 1, 2, 1, 2, 6, 100, "11", "Should remain silent"},
    {"basket.s3m", 34, 24, 31, 9, 4, 125, "111110111101000000000000", "Basket Case - Green Day"},
    {"data_jack.s3m", 92, 99, 57, 8, 3, 128,
     "11111111111111111111111111001100000000000000000000000000000000000000000000000000000000000"
     "0000000000",
     "Data Jack"},
    {"format_s3m_schism.s3m", 1, 1, 1, 1, 6, 125, "1", ""},
    {"inside_out.s3m", 27, 31, 25, 8, 7, 125, "1111111110100001111111000111111", "Insideout"},
    {"mm2flash.s3m", 8, 29, 7, 7, 6, 125, "11111010100000000000000000000", ""},
    {"pattern_jump_mpt_break.s3m", 4, 1, 4, 2, 1, 50, "1", "Bxx + Cxx order"},
    {"pattern_jump_st3_break.s3m", 4, 1, 4, 2, 1, 50, "1", "Bxx + Cxx order"},
    {"pattern_loop_imf.s3m", 7, 13, 8, 3, 6, 125, "1000000000000", "Pattern Loop(Imago Orpheus)"},
    {"pattern_loop_imf_breakjump.s3m", 9, 11, 7, 4, 1, 50, "10100000000",
     "Loop/jump/break (IMF S3M)"},
    {"pattern_loop_mpt.s3m", 14, 21, 10, 2, 6, 125, "100000000000000000000",
     "Pattern Loop (MPT 1.16+)"},
    {"pattern_loop_mpt_breakjump.s3m", 4, 1, 4, 3, 1, 50, "1", "Loop/Jump/Break Precedence"},
    {"pattern_loop_st301.s3m", 8, 18, 7, 2, 3, 63, "100000000000000000", "Pattern Loop (ST 3.01b)"},
    {"pattern_loop_st301_breakjump.s3m", 5, 11, 5, 4, 1, 50, "10000000000",
     "Loop/jump/break (ST301)"},
    {"pattern_loop_st321.s3m", 7, 23, 5, 4, 3, 63, "10000000000000000000000",
     "Pattern Loop (ST 3.03b+)"},
    {"pattern_loop_st321_breakjump.s3m", 4, 6, 4, 4, 1, 50, "100000", "Loop/jump/break (ST321)"},
    {"play_s3m_low_period_vibrato.s3m", 1, 1, 1, 1, 6, 125, "1", ""},
    {"s3m_sample_porta.s3m", 1, 2, 1, 1, 6, 125, "11", "S3M sample portamento"},
    {"stereo.s3m", 2, 2, 2, 1, 2, 111, "11", "Stereo Samples"},
    {"weirdloop.s3m", 1, 5, 1, 2, 6, 33, "11111", "pattern loop test"},
};

TEST(S3mReaderRealModules, FactsMatchOurReadingOfTheBytes) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  for (const RealModule& expected : kRealModules) {
    // Adds the file name to any failure in this turn of the loop, as the checks themselves show
    // just numbers.
    SCOPED_TRACE(expected.file);
    Module module;
    ASSERT_EQ(LoadS3mFile(kModules / expected.file, module), SoundError::kOk);
    EXPECT_EQ(module.songLength, expected.songLength);
    EXPECT_EQ(module.instrumentCount, expected.instrumentCount);
    EXPECT_EQ(module.patternCount, expected.patternCount);
    EXPECT_EQ(module.channelCount, expected.channelCount);
    EXPECT_EQ(module.initialSpeed, expected.speed);
    EXPECT_EQ(module.initialTempo, expected.tempo);
    EXPECT_EQ(UsedText(module), expected.used);
    // strnlen stops at 28 bytes, so a title that fills the field without a closing zero is not
    // read past its end.
    EXPECT_EQ(std::string(module.songName.data(), strnlen(module.songName.data(), 28)),
              expected.name);
    EXPECT_EQ(module.fileBytes.size(), std::filesystem::file_size(kModules / expected.file));
  }
}

TEST(S3mReaderRealModules, LibxmpCountsTheSameInstrumentsAndPlayedPatterns) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  // One context serves all the songs; each module is released at the end of its turn before the
  // next is loaded.
  xmp_context context = xmp_create_context();
  for (const RealModule& expected : kRealModules) {
    SCOPED_TRACE(expected.file);
    Module module;
    ASSERT_EQ(LoadS3mFile(kModules / expected.file, module), SoundError::kOk);
    ASSERT_EQ(xmp_load_module_from_memory(context, module.fileBytes.data(),
                                          static_cast<long>(module.fileBytes.size())),
              0);
    xmp_module_info info;
    xmp_get_module_info(context, &info);
    // libxmp keeps the patterns up to the highest one the order list plays.
    int highestPlayed = -1;
    for (std::uint8_t order : module.orders) {
      // 254 and 255 are markers, not patterns. Starting from -1, a list made of markers alone
      // gives 0 patterns.
      if (order < 254) highestPlayed = std::max<int>(highestPlayed, order);
    }
    // An order may name a pattern the file does not have, so the count is capped: a highest order
    // of 9 in a file with 4 patterns gives 4, not 10.
    EXPECT_EQ(info.mod->pat, std::min<int>(highestPlayed + 1, module.patternCount));
    EXPECT_LE(info.mod->pat, module.patternCount);
    EXPECT_EQ(info.mod->ins, module.instrumentCount);
    EXPECT_EQ(info.mod->spd, module.initialSpeed);
    xmp_release_module(context);
  }
  xmp_free_context(context);
}

TEST(S3mReaderRealModules, NoteAndCommandOfAKnownEvent) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  // stereo.s3m, pattern 0 row 0, channel 0: C-5, instrument 1 as the tracker shows it.
  Module module;
  ASSERT_EQ(LoadS3mFile(kModules / "stereo.s3m", module), SoundError::kOk);
  const PatternEvent& event = module.patterns[0].rows[0][0];
  // Low five bits: the channel, 0. The next check is the bit for a stored note and instrument.
  EXPECT_EQ(event.mask & 0x1F, 0);
  EXPECT_EQ(event.mask & 0x20, 0x20);
  EXPECT_EQ(event.instrument, 1);
  // The high four bits are the octave counted from 0, so the tracker's octave 5 is stored as 4.
  EXPECT_EQ(event.note >> 4, 4);
  EXPECT_EQ(module.instruments[0].flags & 2, 2);  // a stereo sample
  EXPECT_FALSE(module.instruments[0].truncated);
}

TEST(S3mReaderBrokenFiles, FuzzerMadeFilesGiveACleanAnswer) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  Module module;
  // 242 instruments in the header: more than the format allows.
  EXPECT_EQ(LoadS3mFile(kModules / "load_s3m_invalid_sample_size.s3m", module),
            SoundError::kInvalidModule);
  // The refused file leaves the module empty, and the same object is then used for the next load.
  EXPECT_EQ(module.patternCount, 0);
  // Every parapointer zero: empty slots, a song of empty patterns that loads safely.
  EXPECT_EQ(LoadS3mFile(kModules / "load_s3m_invalid_sample_size2.s3m", module), SoundError::kOk);
  // Without events no channel is in use, and the count stays at its minimum of 1.
  EXPECT_EQ(module.channelCount, 1);
  EXPECT_EQ(UsedText(module), std::string(31, '0'));
}

TEST(S3mReaderFiles, LoadReportsMissingAndUnopenableFiles) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  Module module;
  EXPECT_EQ(LoadS3mFile(kModules / "no-such-module.s3m", module), SoundError::kFileDoesNotExist);
  // The folder exists but is not a file, so the code differs from that of the missing name above.
  EXPECT_EQ(LoadS3mFile(kModules, module), SoundError::kUnableToOpenFile);
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / "orvesta-s3m-empty-test.s3m";
  // Makes a file of zero bytes. It opens normally, so the refusal comes from its contents and the
  // code is kInvalidModule.
  std::ofstream(empty).close();
  EXPECT_EQ(LoadS3mFile(empty, module), SoundError::kInvalidModule);
  std::filesystem::remove(empty);
}

TEST(S3mReaderFiles, LoadRefusesAPipeWithoutWaitingForAWriter) {
  // Opened without a writer, a FIFO would hold a blocking open for ever; the reader opens
  // without blocking and refuses what it opened.
  const std::filesystem::path pipe =
      std::filesystem::temp_directory_path() / ("orvesta-s3m-fifo-" + std::to_string(getpid()));
  // mkfifo fails when the name is taken, so a pipe left by an earlier run with the same process id
  // is removed first.
  std::filesystem::remove(pipe);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  Module module;
  EXPECT_EQ(LoadS3mFile(pipe, module), SoundError::kUnableToOpenFile);
  std::filesystem::remove(pipe);
  // The device opens at once and would read as empty, yet it must give the open error and not
  // kInvalidModule as the empty regular file does: what counts is the kind of file.
  EXPECT_EQ(LoadS3mFile("/dev/null", module), SoundError::kUnableToOpenFile);
}

}  // namespace
}  // namespace orvesta::sound::s3m
