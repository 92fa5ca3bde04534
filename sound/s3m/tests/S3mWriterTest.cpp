// The writer's output checked byte by byte against the published layout, and through libxmp,
// which has its own reader: a module we write must load there with the same counts.

#include <gtest/gtest.h>
#include <xmp.h>

#include <cstdint>
#include <vector>

#include "sound/s3m/S3mWriter.h"

namespace orvesta::sound::s3m {
namespace {

// Little-endian, low byte first. at() throws past the end, so a file that comes out too short
// fails the test instead of being read out of bounds.
std::uint16_t Read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}
// The high half is widened to unsigned before the shift, because shifting a half of 0x8000 or more
// as an int would overflow it.
std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return Read16(bytes, at) | (static_cast<std::uint32_t>(Read16(bytes, at + 2)) << 16);
}

// A wave of 16 samples: eight low, then eight high, so sample 0 is -100 and sample 8 is +100 at 8
// bits. The tests' lengths are multiples of 16, which lets the loop join without a break.
S3mInstrument Square(std::size_t length, bool sixteenBit) {
  S3mInstrument instrument;
  instrument.name = "square";
  instrument.sixteenBit = sixteenBit;
  for (std::size_t i = 0; i < length; ++i) {
    const int high = sixteenBit ? 20000 : 100;
    instrument.data.push_back(static_cast<std::int16_t>((i / 8) % 2 ? high : -high));
  }
  instrument.loop = true;
  instrument.loopBegin = 0;
  // The loop end is exclusive: the length itself is accepted, one more is refused.
  instrument.loopEnd = static_cast<std::uint32_t>(length);
  return instrument;
}

// Two patterns, three instruments (one of them empty), an order list with both markers.
S3mWriter SmallSong() {
  S3mWriter writer;
  writer.SetSongName("Writer test");
  writer.SetInitialSpeed(5);
  writer.SetInitialTempo(140);
  writer.EnableChannels(6);
  writer.AddInstrument(Square(64, false));
  // The empty instrument still takes number 2, so the event that plays the 16-bit square has to
  // name 3.
  writer.AddInstrument(S3mInstrument{});
  writer.AddInstrument(Square(32, true));
  writer.AddPattern();
  writer.AddPattern();
  // Arguments run pattern, row, channel. The event's leading mask is left 0 here and below; the
  // writer works out the packed flags from the other fields.
  writer.SetEvent(0, 0, 0, {0, S3mNote(4, 0), 1, 40, S3mCommand('A'), 3});
  writer.SetEvent(0, 1, 5, {0, kNoteOff, 0, kEmptyVolume, 0, 0});
  writer.SetEvent(1, 63, 2, {0, S3mNote(5, 11), 3, kEmptyVolume, 0, 0});
  writer.SetOrders({0, 254, 1, 255});
  return writer;
}

TEST(S3mWriter, HeaderFieldsSitWhereTheFormatPutsThem) {
  const S3mBuildResult built = SmallSong().Build();
  // A failed build returns no bytes, so the test has to stop here before it indexes them.
  ASSERT_TRUE(built.Ok()) << built.error;
  const std::vector<std::uint8_t>& b = built.bytes;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Writer test");
  EXPECT_EQ(b[0x1D], 16);
  // The count takes in the 254 and 255 markers, not just the two entries that play a pattern.
  EXPECT_EQ(Read16(b, 0x20), 4);  // orders
  EXPECT_EQ(Read16(b, 0x22), 3);  // instruments
  EXPECT_EQ(Read16(b, 0x24), 2);  // patterns
  EXPECT_EQ(Read16(b, 0x2A), 2);  // unsigned samples
  EXPECT_EQ(std::string(b.begin() + 0x2C, b.begin() + 0x30), "SCRM");
  EXPECT_EQ(b[0x31], 5);
  EXPECT_EQ(b[0x32], 140);
  EXPECT_EQ(b[0x35], 0);  // no panning table asked for
  EXPECT_EQ(b[0x40], 0);  // L1
  EXPECT_EQ(b[0x41], 8);  // R1
  // Left and right settings alternate, so the sixth channel gets 10 (0, 8, 1, 9, 2, 10) and the
  // seventh, not enabled, gets 0xFF.
  EXPECT_EQ(b[0x45], 10);
  EXPECT_EQ(b[0x46], 0xFF);
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 0x60, b.begin() + 0x64),
            (std::vector<std::uint8_t>{0, 254, 1, 255}));
}

TEST(S3mWriter, InstrumentsAndSamplesAreLaidOutAndPointedAt) {
  const S3mBuildResult built = SmallSong().Build();
  ASSERT_TRUE(built.Ok()) << built.error;
  const std::vector<std::uint8_t>& b = built.bytes;
  // Parapointers count 16-byte units. The instruments' pointers start right after the four orders,
  // at 0x60 + 4.
  const std::size_t first = Read16(b, 0x64) * 16u;
  EXPECT_EQ(b[first], 1);
  EXPECT_EQ(std::string(b.begin() + first + 0x4C, b.begin() + first + 0x50), "SCRS");
  EXPECT_EQ(Read32(b, first + 0x10), 64u);
  EXPECT_EQ(b[first + 0x1F], 1);  // looped, 8-bit
  // The sample's pointer has 24 bits, with its high byte stored ahead of the low 16-bit word.
  const std::size_t data = ((b[first + 0x0D] << 16) | Read16(b, first + 0x0E)) * 16u;
  EXPECT_EQ(b[data], 0x80 - 100);  // unsigned: -100 stored as 28
  EXPECT_EQ(b[data + 8], 0x80 + 100);

  const std::size_t empty = Read16(b, 0x66) * 16u;
  EXPECT_EQ(b[empty], 0);

  const std::size_t wide = Read16(b, 0x68) * 16u;
  EXPECT_EQ(b[wide + 0x1F], 5);  // looped, 16-bit
  const std::size_t wideData = ((b[wide + 0x0D] << 16) | Read16(b, wide + 0x0E)) * 16u;
  EXPECT_EQ(Read16(b, wideData), 0x8000 - 20000);
  // 32 samples of two bytes make 64, and the last sample's data ends the file with nothing after
  // it.
  EXPECT_EQ(b.size(), wideData + 64);
}

TEST(S3mWriter, PatternIsPackedWithItsOwnLength) {
  const S3mBuildResult built = SmallSong().Build();
  ASSERT_TRUE(built.Ok()) << built.error;
  const std::vector<std::uint8_t>& b = built.bytes;
  // The pattern pointers follow three two-byte instrument pointers: 0x64 + 6 = 0x6A.
  const std::size_t at = Read16(b, 0x6A) * 16u;
  // Row 0: channel 0 with everything; row 1: channel 5 key-off only; 62 empty rows.
  const std::vector<std::uint8_t> expected = {0xE0, S3mNote(4, 0), 1, 40, 1, 3, 0, 0x25, 254, 0, 0};
  // The length word counts its own two bytes: 2 + 11 + 62 = 75, each empty row being a single 0.
  // In the packed bytes 0x20 flags note and instrument, 0x40 volume and 0x80 command, with the
  // channel in the low bits, hence 0xE0 and 0x25.
  EXPECT_EQ(Read16(b, at), 2 + expected.size() + 62);
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + at + 2, b.begin() + at + 2 + expected.size()),
            expected);
}

TEST(S3mWriter, DefaultPanningTableFollowsTheParapointers) {
  S3mWriter writer = SmallSong();
  writer.SetChannel(1, {true, 8, 12});
  const S3mBuildResult built = writer.Build();
  ASSERT_TRUE(built.Ok()) << built.error;
  const std::size_t table = 0x60 + 4 + 2 * 3 + 2 * 2;
  EXPECT_EQ(built.bytes[0x35], 252);
  // Channel 0 was given no panning, so its entry lacks the 0x20 bit that marks channel 1's 12 as
  // set.
  EXPECT_EQ(built.bytes[table], 0);
  EXPECT_EQ(built.bytes[table + 1], 0x20 | 12);
}

TEST(S3mWriter, PadsToTheExactSizeOrRefuses) {
  S3mWriter writer = SmallSong();
  // Measured before any padding is asked for. Each later PadToSize replaces the one before, so the
  // target can shrink again.
  const std::size_t natural = writer.Build().bytes.size();
  writer.PadToSize(natural + 1000);
  EXPECT_EQ(writer.Build().bytes.size(), natural + 1000);
  writer.PadToSize(natural);
  EXPECT_EQ(writer.Build().bytes.size(), natural);
  writer.PadToSize(natural - 1);
  const S3mBuildResult tooSmall = writer.Build();
  EXPECT_FALSE(tooSmall.Ok());
  EXPECT_TRUE(tooSmall.bytes.empty());
}

TEST(S3mWriter, RefusesContentTheFormatCannotHold) {
  struct Case {
    const char* what;
    S3mInstrument instrument;
  };
  S3mInstrument loud = Square(16, false);
  loud.volume = 65;
  S3mInstrument wide = Square(16, false);
  wide.data[3] = 200;
  S3mInstrument badLoop = Square(16, false);
  badLoop.loopEnd = 17;
  S3mInstrument longName = Square(16, false);
  longName.name = std::string(28, 'x');
  // Each case spoils one field of an instrument that would otherwise build, and goes into a fresh
  // song so that no earlier fault carries over. The 28-character name leaves no room for a
  // terminating zero.
  for (const Case& c : {Case{"volume", loud}, Case{"8-bit range", wide}, Case{"loop", badLoop},
                        Case{"name", longName}}) {
    S3mWriter writer = SmallSong();
    writer.AddInstrument(c.instrument);
    EXPECT_FALSE(writer.Build().Ok()) << c.what;
  }
  S3mWriter tooManyOrders = SmallSong();
  tooManyOrders.SetOrders(std::vector<std::uint8_t>(257, 0));
  EXPECT_FALSE(tooManyOrders.Build().Ok());
}

TEST(S3mWriter, LibxmpLoadsTheModuleWithTheSameCounts) {
  S3mWriter writer = SmallSong();
  // The padding also checks that the reader is not disturbed by bytes beyond the module's own
  // content.
  writer.PadToSize(4096);
  const S3mBuildResult built = writer.Build();
  ASSERT_TRUE(built.Ok()) << built.error;
  xmp_context context = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(context, built.bytes.data(),
                                        static_cast<long>(built.bytes.size())),
            0);
  xmp_module_info info;
  xmp_get_module_info(context, &info);
  EXPECT_STREQ(info.mod->name, "Writer test");
  EXPECT_EQ(info.mod->pat, 2);
  EXPECT_EQ(info.mod->ins, 3);
  EXPECT_EQ(info.mod->spd, 5);
  EXPECT_EQ(info.mod->bpm, 140);
  EXPECT_EQ(info.mod->chn, 6);
  EXPECT_EQ(info.mod->xxs[0].len, 64);
  // libxmp counts samples, not bytes, so the 64 bytes of 16-bit data read as 32. Index 2 shows
  // that the empty instrument kept its slot.
  EXPECT_EQ(info.mod->xxs[2].len, 32);
  EXPECT_NE(info.mod->xxs[2].flg & XMP_SAMPLE_16BIT, 0);
  // info.mod points into the context's module, so it is released only after the last check.
  xmp_release_module(context);
  xmp_free_context(context);
}

}  // namespace
}  // namespace orvesta::sound::s3m
