// Each rule that another tracker plays differently from Scream Tracker 3, in a small module
// saved under that tracker's word that hears nothing but the rule: played as written, our
// render must agree with the reference's; held to Scream Tracker 3's rules it must not, or the
// module would not show the rule at all.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "sound/s3m/S3mWriter.h"
#include "testsupport/ReferenceCheck.h"

namespace orvesta::testsupport {
namespace {

using sound::s3m::PatternEvent;
using sound::s3m::S3mInstrument;
using sound::s3m::S3mWriter;

constexpr std::uint16_t kImpulseTracker = 0x3214;
constexpr std::uint16_t kOpenMpt = 0x5128;
constexpr std::uint8_t kNoteC4 = 0x40;
constexpr std::uint8_t kNoteC7 = 0x70;

std::uint8_t Command(char letter) {
  return static_cast<std::uint8_t>(letter - 'A' + 1);
}

PatternEvent Event(std::uint8_t note, std::uint8_t instrument, std::uint8_t volume = 255,
                   char command = 0, std::uint8_t parameter = 0) {
  PatternEvent event;
  event.note = note;
  event.instrument = instrument;
  event.volume = volume;
  event.command = command == 0 ? 0 : Command(command);
  event.parameter = parameter;
  return event;
}

PatternEvent Effect(char command, std::uint8_t parameter) {
  return Event(255, 0, 255, command, parameter);
}

// A looped square wave of 64 frames: a steady tone whose loudness only the rules move.
S3mInstrument Square(std::uint32_t c2spd = 8363, std::uint8_t volume = 64) {
  S3mInstrument instrument;
  instrument.name = "square";
  for (int i = 0; i < 64; ++i) instrument.data.push_back(i < 32 ? 100 : -100);
  instrument.loop = true;
  instrument.loopBegin = 0;
  instrument.loopEnd = 64;
  instrument.c2spd = c2spd;
  instrument.volume = volume;
  return instrument;
}

// One pattern played once, on `channels` channels.
S3mWriter Song(int channels, std::initializer_list<S3mInstrument> instruments) {
  S3mWriter writer;
  writer.EnableChannels(channels);
  for (const S3mInstrument& instrument : instruments) writer.AddInstrument(instrument);
  writer.AddPattern();
  writer.SetOrders({0});
  return writer;
}

std::vector<std::uint8_t> SavedBy(const S3mWriter& writer, std::uint16_t trackerWord) {
  std::vector<std::uint8_t> bytes = writer.Build().bytes;
  bytes[0x28] = static_cast<std::uint8_t>(trackerWord & 0xFF);
  bytes[0x29] = static_cast<std::uint8_t>(trackerWord >> 8);
  return bytes;
}

struct RuleCase {
  const char* rule;
  std::function<std::vector<std::uint8_t>()> module;
};

void PrintTo(const RuleCase& c, std::ostream* out) {
  *out << c.rule;
}

const RuleCase kCases[] = {
    // D00 takes D's own last parameter (a slide down to silence), not J's 40 as Scream
    // Tracker 3's one memory gives it (a slide up).
    {"separateMemories",
     [] {
       S3mWriter writer = Song(1, {Square()});
       writer.SetEvent(0, 0, 0, Event(kNoteC4, 1, 32, 'D', 0x04));
       writer.SetEvent(0, 1, 0, Effect('D', 0x04));
       writer.SetEvent(0, 2, 0, Effect('J', 0x40));
       for (int row = 3; row < 24; ++row) writer.SetEvent(0, row, 0, Effect('D', 0x00));
       return SavedBy(writer, kImpulseTracker);
     }},
    // Two voices a few hertz apart in the equal-tempered frequencies beat against each other;
    // Scream Tracker 3's whole periods put both on the same period, and they never beat.
    {"pitchInHertz",
     [] {
       S3mWriter writer = Song(2, {Square(8370), Square(8402)});
       writer.SetMasterVolume(48, false);  // both in the middle, where they meet
       writer.SetEvent(0, 0, 0, Event(kNoteC7, 1, 40));
       writer.SetEvent(0, 0, 1, Event(kNoteC7, 2, 40));
       return SavedBy(writer, kImpulseTracker);
     }},
    // Q counts on over a row without a command, where Scream Tracker 3 starts it again, so
    // the notes restart on other ticks.
    {"itRetrigger",
     [] {
       S3mInstrument decaying;
       decaying.name = "decaying";
       for (int i = 0; i < 1500; ++i) {
         const int level = 127 - i * 127 / 1500;
         decaying.data.push_back(static_cast<std::int16_t>(i % 16 < 8 ? level : -level));
       }
       S3mWriter writer = Song(1, {decaying});
       writer.SetEvent(0, 0, 0, Event(kNoteC4, 1, 64, 'Q', 0x04));
       for (int row = 2; row < 32; row += 2) writer.SetEvent(0, row, 0, Effect('Q', 0x04));
       return SavedBy(writer, kImpulseTracker);
     }},
    // A note without an instrument number starts from the sample's loud beginning; Scream
    // Tracker 3 starts it from the quiet half where O04 put the note before.
    {"offsetOnlyOnItsRow",
     [] {
       S3mInstrument halves;
       halves.name = "loud, then quiet";
       for (int i = 0; i < 2048; ++i) {
         const int level = i < 1024 ? 120 : 8;
         halves.data.push_back(static_cast<std::int16_t>(i % 16 < 8 ? level : -level));
       }
       S3mWriter writer = Song(1, {halves});
       writer.SetEvent(0, 0, 0, Event(kNoteC4, 1, 64, 'O', 0x04));
       for (int row = 8; row < 64; row += 8) writer.SetEvent(0, row, 0, Event(kNoteC4, 0));
       return SavedBy(writer, kImpulseTracker);
     }},
    // A click of 48 ms has run out before Q05 comes round, and Impulse Tracker leaves it
    // silent; under Scream Tracker 3's rules it clicks again.
    {"shortSampleNoRetrigger",
     [] {
       S3mInstrument click;
       click.name = "click";
       for (int i = 0; i < 400; ++i)
         click.data.push_back(static_cast<std::int16_t>(i % 16 < 8 ? 120 : -120));
       S3mWriter writer = Song(1, {click});
       for (int row = 0; row < 64; row += 32)
         writer.SetEvent(0, row, 0, Event(kNoteC4, 1, 64, 'Q', 0x05));
       return SavedBy(writer, kImpulseTracker);
     }},
    // KF4 slides down by 4 on each row's first tick; under Scream Tracker 3's rules K slides
    // on the later ticks only, where its fine form does nothing.
    {"combinedSlidesOnFirstTick",
     [] {
       S3mWriter writer = Song(1, {Square()});
       writer.SetEvent(0, 0, 0, Event(kNoteC4, 1, 64));
       for (int row = 1; row < 16; ++row) writer.SetEvent(0, row, 0, Effect('K', 0xF4));
       return SavedBy(writer, kOpenMpt);
     }},
    // A volume-column 128 pans the note fully left and leaves its quiet default volume;
    // Scream Tracker 3 reads it as the loudest volume.
    {"volumeColumnPanning",
     [] {
       S3mWriter writer = Song(1, {Square(8363, 8)});
       writer.SetEvent(0, 0, 0, Event(kNoteC4, 1, 128));
       writer.SetEvent(0, 16, 0, Event(kNoteC4, 1, 192));
       return SavedBy(writer, kOpenMpt);
     }},
    // W08 fades the whole song out; Scream Tracker 3 ignores W.
    {"globalVolumeSlide",
     [] {
       S3mWriter writer = Song(1, {Square()});
       writer.SetEvent(0, 0, 0, Event(kNoteC4, 1, 64));
       for (int row = 4; row < 8; ++row) writer.SetEvent(0, row, 0, Effect('W', 0x02));
       return SavedBy(writer, kOpenMpt);
     }},
};

class WriterRuleAgainstReference : public testing::TestWithParam<RuleCase> {};

TEST_P(WriterRuleAgainstReference, PlaysAsTheReferenceOnlyWithTheWritersRule) {
  const RuleCase& c = GetParam();
  const std::vector<std::uint8_t> bytes = c.module();
  ReferenceCheck written;
  ReferenceCheck st3;
  std::string error;
  ASSERT_TRUE(CheckAgainstReference(bytes, written, error)) << error;
  ASSERT_TRUE(CheckAgainstReference(bytes, st3, error, sound::st3::RuleChoice::kScreamTracker3))
      << error;
  const std::string figures = SummaryLine(std::string(c.rule) + " as written", written) + "\n" +
                              SummaryLine(std::string(c.rule) + " by ST3 rules", st3);
  std::printf("%s\n", figures.c_str());
  EXPECT_EQ(written.flowDifference, -1) << figures;
  EXPECT_GE(written.loudness.FractionAgreeing(), kTestCaseAgreement) << figures;
  EXPECT_EQ(written.loudness.silentVsLoud, 0) << figures;
  EXPECT_TRUE(st3.loudness.FractionAgreeing() < kTestCaseAgreement || st3.loudness.silentVsLoud > 0)
      << "the module does not show the rule\n"
      << figures;
}

INSTANTIATE_TEST_SUITE_P(, WriterRuleAgainstReference, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RuleCase>& param) {
                           return std::string(param.param.rule);
                         });

}  // namespace
}  // namespace orvesta::testsupport
