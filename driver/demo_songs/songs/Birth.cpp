// "Birth": trance in A minor at 138 BPM. A storm and rain open it, two pads fade in, the beat
// builds, an arpeggio and a lead join; a breakdown with a bass sweep and a snare roll leads to
// the drop, and the pads fade out over the storm at the end.
#include "driver/demo_songs/Composer.h"
#include "driver/demo_songs/Songs.h"

namespace orvesta::driver::demo_songs {

namespace {

// Instruments, numbered as the patterns name them.
enum : int {
  // Numbering starts at 1 because 0 in a cell means no instrument. Each number is the sample's
  // position in Instruments() plus one, so the two lists have to keep the same order.
  kPadLeft = 1,
  kPadRight,
  kRain,
  kStorm,
  kSnare,
  kClap,
  kSnare909,
  kCymbal,
  kHihat,
  kBassDrum,
  kRaveSynth,
  kBassKick,
  kCrescCymbal,
  kBassEffect,
  kLead,
  kBassline
};

// Channels.
enum : int {
  // These are grid columns from 0 upwards, and the closing kChannelCount works out to 14. Parts
  // that sound together need separate columns, since a channel plays one note at a time.
  kChKick,
  kChClap,
  kChHat,
  kChRide,
  kChRoll,
  kChBass,
  kChPad1,
  kChPad2,
  kChPad3,
  kChArp,
  kChLead,
  kChEcho,
  kChFx,
  kChLow,
  kChannelCount
};

// The minor scale on 45 runs 45, 47, 48, 50, 52, 53, 55. Degree 5 is therefore F 53, degree 2 is C
// 48 and degree 4 is E 52.
const Scale kKey = Scale::Minor(45);      // A minor
const Progression kVerse = {0, 5, 2, 6};  // Am F C G
const Progression kDrop = {0, 5, 6, 4};   // Am F G Em

std::vector<SynthSample> Instruments() {
  std::vector<SynthSample> list;
  list.push_back(Pad("Kelvrane-Left", {.voices = 5,
                                       .detuneCents = 16,
                                       .cutoffHz = 2600,
                                       .attackSeconds = 0.3,
                                       .seconds = 2.6,
                                       .seed = 11,
                                       .stereoOffset = -4}));
  // Close to the left pad, but with its own detune, cutoff and seed and the opposite stereo
  // offset, so the two do not simply double each other.
  list.push_back(Pad("Kelvrane-Right", {.voices = 5,
                                        .detuneCents = 13,
                                        .cutoffHz = 2900,
                                        .attackSeconds = 0.3,
                                        .seconds = 2.6,
                                        .seed = 12,
                                        .stereoOffset = 4}));
  list.push_back(Rain("RainEffect", 6.0, 13));
  // The filler at the end of the song renders this storm again with seed 14, so the seed has to
  // match in both places.
  list.push_back(Storm("Storm", 4.0, 14));  // grown to fill the file
  list.push_back(Snare("Snare", {.toneHz = 200, .noiseDecay = 0.11, .seed = 15}));
  list.push_back(Clap("Clap", 0.4, 16));
  list.push_back(Snare("909.Snare", {.toneHz = 240,
                                     .toneDecay = 0.03,
                                     .noiseDecay = 0.07,
                                     .brightnessHz = 5000,
                                     .seconds = 0.25,
                                     .seed = 17}));
  list.push_back(Metal(
      "Cymbal",
      {.decaySeconds = 0.5, .seconds = 1.6, .highPassHz = 4500, .metallic = 0.6, .seed = 18}));
  list.push_back(Metal("TechnoHihat", {.decaySeconds = 0.035, .seconds = 0.12, .seed = 19}));
  list.push_back(Kick("BassDrum", {.startHz = 170, .endHz = 50, .decaySeconds = 0.17}));
  list.push_back(Tone("RaveSynth", {.wave = ToneParams::Wave::kSaw,
                                    .cutoffHz = 2200,
                                    .cutoffEnvHz = 4000,
                                    .cutoffDecay = 0.08,
                                    .resonance = 0.4,
                                    .decaySeconds = 0.25,
                                    .sustain = 0.5,
                                    .seconds = 0.9,
                                    .detuneCents = 12}));
  list.push_back(Kick("BassKick", {.startHz = 120,
                                   .endHz = 41,
                                   .sweepSeconds = 0.06,
                                   .decaySeconds = 0.25,
                                   .seconds = 0.6,
                                   .click = 0.2,
                                   .drive = 2.2,
                                   .seed = 20}));
  list.push_back(Metal("Cresc.Cymbal", {.decaySeconds = 0.8,
                                        .seconds = 2.2,
                                        .highPassHz = 3500,
                                        .metallic = 0.4,
                                        .reversed = true,
                                        .seed = 21}));
  list.push_back(BassSweep("BassEffect", 1.6));
  list.push_back(Tone("GM-Synth.Edit",
                      {.wave = ToneParams::Wave::kPulse,
                       .fundamentalOctave = 5,
                       .cutoffHz = 3800,
                       .cutoffEnvHz = 3000,
                       .decaySeconds = 0.4,
                       .sustain = 0.7,
                       .seconds = 1.2,
                       .detuneCents = 7},
                      44100));
  list.push_back(Tone("Guru.Bassline",
                      {.wave = ToneParams::Wave::kSaw,
                       .fundamentalOctave = 2,
                       .cutoffHz = 500,
                       .cutoffEnvHz = 1800,
                       .cutoffDecay = 0.07,
                       .resonance = 0.5,
                       .decaySeconds = 0.2,
                       .sustain = 0.6,
                       .seconds = 0.9,
                       .subLevel = 0.5},
                      11025));
  return list;
}

void Beat(PatternPen& pen, bool full) {
  pen.Drums(kChKick, kBassDrum, "X...X...X...X...", 64, 40);
  pen.Drums(kChHat, kHihat, full ? "..x...x...x...xo" : "..x...x...x...x.", 36, 20);
  if (full) {
    pen.Drums(kChClap, kClap, "....x.......x...", 44, 30);
    pen.Drums(kChRide, kCymbal, "x.......x.......", 18, 14);
    // The low kick falls on rows 2, 6, 10 and 14, between the main kicks on 0, 4, 8 and 12.
    pen.Drums(kChLow, kBassKick, "..o...o...o...o.", 40, 26);
  }
}

// The channels are passed as 1, 3, 2, so the second chord voice goes to kChPad3, which the song
// pans far right, opposite kChPad1.
void Pads(PatternPen& pen, const Progression& bars, int volume) {
  pen.Chords({kChPad1, kChPad3, kChPad2}, kPadLeft, kKey, bars, 57, volume);
  // Chords writes a single instrument for all voices. This swaps in the right-hand pad at each bar
  // start, where the chord notes stand, and so must follow that call.
  for (int row = 0; row < kRows; row += 16) pen.At(row, kChPad3).instrument = kPadRight;
}

const char* const kLeadA = "x-x-x---x.x-x---x-x-x---g-------x-x-x---x.x-x---x-x-x-x-g-------";
const char* const kLeadB = "x---x---x-x-x---g-------x.x.x.x.x---x---x-x-x---g-----------....";

// The first intro has the storm and the swelling pads. The second has rain and steady pads, with
// hats, kick and a reversed cymbal from row 32.
PatternGrid Intro(bool second) {
  PatternGrid grid;
  PatternPen pen(grid);
  // Sets the same tempo as song.tempo, so the two values have to be changed together.
  pen.Effect(0, kChFx, 'T', 138);
  pen.Note(0, kChFx, kC4, second ? kRain : kStorm, 48);
  Pads(pen, kVerse, second ? 36 : 8);
  if (!second) {
    // The pads swell in from almost nothing over the first pattern, one step a row.
    for (int row = 1; row < kRows; ++row) {
      for (int ch : {kChPad1, kChPad2, kChPad3}) {
        if (row % 16 != 0) {
          // 0x1F is a fine slide up, one step per row.
          pen.Effect(row, ch, 'D', 0x1F);
        } else {
          // A new chord starts here and would fall back to volume 8. Setting 8 + row carries the
          // swell on: row 15 has reached 23, row 16 is set to 24, and row 48 to 56. The slide
          // stops at the maximum, 64.
          pen.Volume(row, ch, 8 + row);
        }
      }
    }
  } else {
    pen.Drums(kChHat, kHihat, "..x...x...x...x.", 28, 20, kC4, 32);
    pen.Drums(kChKick, kBassDrum, "X...X...X...X...", 64, 40, kC4, 32);
    pen.Note(32, kChRoll, kC4, kCrescCymbal, 40);
  }
  return grid;
}

// Each variant from 0 to 2 keeps what the one before had: 1 adds the arpeggio and moving hats, 2
// the lead. Variant 3 switches the lead rhythm and ends in a snare roll.
PatternGrid Main(int variant) {
  PatternGrid grid;
  PatternPen pen(grid);
  Beat(pen, true);
  pen.Bass(kChBass, kBassline, kKey, kVerse, ".ro.rr.o.ro.rr.o", 33, 42);
  Pads(pen, kVerse, 26);
  // The panning loop begins at row 2 and steps by 4 because those are the rows Beat gives its main
  // hat hits. The two positions, 0x28 and 0x58, lie equally far from 0x40.
  if (variant >= 1) {
    pen.Arpeggio(kChArp, kRaveSynth, kKey, kVerse, 69, 24);
    // The hats swing across the stereo field.
    for (int row = 2; row < kRows; row += 4)
      pen.Effect(row, kChHat, 'X', row % 8 == 2 ? 0x28 : 0x58);
  }
  if (variant >= 2) {
    pen.Melody(kChLead, kLead, kKey, kVerse, variant == 2 ? kLeadA : kLeadB, 7, 14, 100 + variant,
               40);
  }
  if (variant == 3) {
    // A snare roll into the next part, retriggered faster in its last bar.
    pen.Drums(kChRoll, kSnare909, "x.x.x.x.x.x.x.x.", 30, 30, kC4, 48);
    // The low digit is the gap in ticks. Rows 56 to 59 repeat every two ticks, three hits a row;
    // from row 60 every tick, six hits a row.
    for (int row = 56; row < kRows; ++row) pen.Effect(row, kChRoll, 'Q', row >= 60 ? 0x01 : 0x02);
    pen.Note(48, kChFx, kC4, kCrescCymbal, 44);
  }
  return grid;
}

PatternGrid Breakdown() {
  PatternGrid grid;
  PatternPen pen(grid);
  Pads(pen, kDrop, 34);
  pen.Note(0, kChFx, kC4, kBassEffect, 50);
  // Slides the bass effect down in pitch over eight rows, starting after row 0, where its note
  // begins.
  for (int row = 1; row <= 8; ++row) pen.Effect(row, kChFx, 'E', 0x02);
  pen.Note(0, kChLow, kC4, kRain, 30);
  pen.Melody(kChLead, kLead, kKey, kDrop,
             "x-------x---x---x-------g-------x-------x---x---x-------g-------", 7, 13, 201, 36);
  // A quiet echo of the lead, a tick late.
  for (int row = 0; row < kRows; ++row) {
    const Cell& lead = pen.At(row, kChLead);
    // Key-offs fail this test and are not copied, so an echo note lasts until the next one.
    if (lead.note < kKeyOff) {
      // Copies the whole cell, so the volume and the effect have to be set after it. Writing to
      // the echo channel leaves the lead reference untouched.
      pen.At(row, kChEcho) = lead;
      pen.At(row, kChEcho).volume = 16;
      // 0xD3 delays the echo by three ticks, half a row at speed 6 and about 54 ms at tempo 138.
      pen.Effect(row, kChEcho, 'S', 0xD3);
    }
  }
  // The lead has a note on row 0, so the loop has already put a delay there. This pan setting has
  // to come after the loop to replace it, and the first echo note therefore sounds together with
  // the lead.
  pen.Effect(0, kChEcho, 'S', 0x8C);
  for (int row = 32; row < kRows; row += 2) pen.Effect(row, kChPad2, 'R', 0x64);
  return grid;
}

PatternGrid Build() {
  PatternGrid grid;
  PatternPen pen(grid);
  Pads(pen, kDrop, 30);
  // The last two numbers are the rows where a part starts and stops. The kick goes from two hits a
  // bar in the first half to four in the second.
  pen.Drums(kChKick, kBassDrum, "X.......X.......", 64, 40, kC4, 0, 32);
  pen.Drums(kChKick, kBassDrum, "X...X...X...X...", 64, 40, kC4, 32);
  // The roll tightens in three stretches: four hits a bar up to row 32, eight up to row 48, then
  // sixteen, with the volume rising from 24 to 28 to 34.
  pen.Drums(kChRoll, kSnare909, "x...x...x...x...", 24, 24, kC4, 0, 32);
  pen.Drums(kChRoll, kSnare909, "x.x.x.x.x.x.x.x.", 28, 28, kC4, 32, 48);
  pen.Drums(kChRoll, kSnare909, "xxxxxxxxxxxxxxxx", 34, 34, kC4, 48);
  // Repeating every three ticks doubles each hit of the last bar, making 32 strokes.
  for (int row = 48; row < kRows; ++row) pen.Effect(row, kChRoll, 'Q', 0x03);
  pen.Arpeggio(kChArp, kRaveSynth, kKey, kDrop, 69, 20);
  pen.Note(32, kChFx, kC4, kCrescCymbal, 48);
  pen.Bass(kChBass, kBassline, kKey, kDrop, "r...............", 33, 40);
  return grid;
}

PatternGrid Drop(int variant) {
  PatternGrid grid;
  PatternPen pen(grid);
  Beat(pen, true);
  // Beat has already put a quiet ride hit of 18 in this cell. The louder opening cymbal must come
  // after it to win.
  pen.Note(0, kChRide, kC4, kCymbal, 40);
  pen.Bass(kChBass, kBassline, kKey, kDrop, "ro.ro.rfro.ro.rt", 33, 44);
  Pads(pen, kDrop, 28);
  pen.Arpeggio(kChArp, kRaveSynth, kKey, kDrop, 69, 24);
  pen.Melody(kChLead, kLead, kKey, kDrop, variant == 0 ? kLeadA : kLeadB, 7, 14, 300 + variant, 42);
  // The snare shares its rows with the clap but has a channel of its own, so both sound.
  pen.Drums(kChRoll, kSnare, "....x.......x...", 26, 26);
  if (variant == 1) {
    // Same rows as in Main, but 0x10 and 0x70 lie twice as far from 0x40, so the hats swing twice
    // as wide.
    for (int row = 2; row < kRows; row += 4)
      pen.Effect(row, kChHat, 'X', row % 8 == 2 ? 0x10 : 0x70);
  }
  return grid;
}

PatternGrid Outro() {
  PatternGrid grid;
  PatternPen pen(grid);
  pen.Drums(kChKick, kBassDrum, "X...X...X...X...", 64, 40, kC4, 0, 32);
  pen.Drums(kChHat, kHihat, "..x...x...x...x.", 26, 20, kC4, 0, 48);
  // One last chord, held and faded out a step every other row.
  pen.Chords({kChPad1, kChPad3, kChPad2}, kPadLeft, kKey, {0}, 57, 30);
  // Chords starts the chord again in every bar. Emptying rows 16, 32 and 48 lets the one from row
  // 0 ring on.
  for (int row = 16; row < kRows; row += 16) {
    for (int ch : {kChPad1, kChPad2, kChPad3}) pen.At(row, ch) = Cell{};
  }
  // Pads would name this instrument again in every bar, so the swap is done by hand on row 0 only.
  pen.At(0, kChPad3).instrument = kPadRight;
  // One fine step down on each odd row: from volume 30, the thirtieth step falls on row 59, and
  // the pads are silent from there.
  for (int row = 1; row < kRows; row += 2) {
    for (int ch : {kChPad1, kChPad2, kChPad3}) pen.Effect(row, ch, 'D', 0xF1);
  }
  pen.Note(0, kChFx, kC4, kStorm, 44);
  pen.Bass(kChBass, kBassline, kKey, kVerse, "r.......-.......", 33, 36);
  for (int ch : {kChPad1, kChPad2, kChPad3, kChBass}) pen.KeyOff(63, ch);
  return grid;
}

}  // namespace

Song ComposeBirth() {
  Song song;
  song.title = "Birth";
  song.speed = 6;
  song.tempo = 138;
  // Kick and bass in the middle, where a dance floor expects them.
  song.channels = AlternatingChannels(kChannelCount, 5, 10,
                                      {{kChKick, 7}, {kChBass, 8}, {kChPad1, 2}, {kChPad3, 13}});
  song.instruments = Instruments();
  // Main(0) to Main(3) are patterns 2 to 5, and the drops are 8 and 9. The order list below goes
  // by these indexes, returning to pattern 4, Main(2), between the last drop and the outro.
  song.patterns = {Intro(false), Intro(true), Main(0), Main(1), Main(2), Main(3),
                   Breakdown(),  Build(),     Drop(0), Drop(1), Outro()};
  song.orders = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 4, 10};
  // Instrument numbers start at 1 but the list index at 0, so the storm, number 4, is entry 3.
  song.fillerInstrument = kStorm - 1;
  song.renderFiller = [](std::size_t samples) {
    // The storm counts 11025 samples to the second, so 44100 samples give the 4.0 seconds used in
    // Instruments(). Another divisor would render the wrong length.
    return Storm("Storm", double(samples) / 11025.0, 14);
  };
  return song;
}

}  // namespace orvesta::driver::demo_songs
