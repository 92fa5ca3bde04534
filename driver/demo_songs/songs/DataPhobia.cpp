// "Data-phobia": techno in E minor at 135 BPM. A driving kick and an acid line that slides,
// cut hats and retriggered snares, a string bed and a stabbing synth that pans across; a short
// half pattern breaks the flow, and the tempo pushes up for the last run.
#include "driver/demo_songs/Composer.h"
#include "driver/demo_songs/Songs.h"

namespace orvesta::driver::demo_songs {

namespace {

// Instrument numbers start at 1, so each value is one more than the sample's place in the list
// from Instruments(). A new instrument has to go in at the same place in both. kBassDrum comes out
// as 10, the number DemoSongsTest looks for on the beat at volume 64.
enum : int {
  kTranceSynth = 1,
  kTranceString,
  kBassSynth,
  kHihat,
  kCrash,
  kClap,
  kAcid,
  kStab,
  kSnare909,
  kBassDrum
};

enum : int {
  kChKick,
  kChClap,
  kChHat,
  kChHat2,
  kChSnare,
  kChCrash,
  kChBass,
  kChAcid,
  kChStr1,
  kChStr2,
  kChStr3,
  kChArp,
  kChStab,
  kChLead,
  kChannelCount
};

const Scale kKey = Scale::Minor(40);     // E minor
const Progression kLoop = {0, 0, 5, 6};  // Em Em C D
const Progression kLift = {0, 3, 5, 6};  // Em Am C D

std::vector<SynthSample> Instruments() {
  std::vector<SynthSample> list;
  list.push_back(Tone("TranceSynth", {.wave = ToneParams::Wave::kSaw,
                                      .cutoffHz = 2600,
                                      .cutoffEnvHz = 3000,
                                      .cutoffDecay = 0.1,
                                      .resonance = 0.3,
                                      .decaySeconds = 0.3,
                                      .sustain = 0.55,
                                      .seconds = 1.0,
                                      .detuneCents = 15}));
  // Apart from the length, these settings stand a second time in renderFiller below. Change both
  // together, or the pad takes on another sound when it is rendered again.
  list.push_back(Pad("TranceString", {.voices = 6,
                                      .detuneCents = 18,
                                      .cutoffHz = 3000,
                                      .attackSeconds = 0.2,
                                      .seconds = 2.0,
                                      .vibratoHz = 4.8,
                                      .vibratoCents = 5,
                                      .seed = 51}));
  list.push_back(Tone("BassSynth",
                      {.wave = ToneParams::Wave::kSquare,
                       .fundamentalOctave = 2,
                       .cutoffHz = 420,
                       .cutoffEnvHz = 900,
                       .cutoffDecay = 0.05,
                       .resonance = 0.3,
                       .decaySeconds = 0.15,
                       .sustain = 0.5,
                       .seconds = 0.7,
                       .subLevel = 0.6},
                      11025));
  list.push_back(Metal("TechnoHihat", {.decaySeconds = 0.045, .seconds = 0.3, .seed = 52}));
  list.push_back(Metal(
      "CrashCymbal",
      {.decaySeconds = 0.6, .seconds = 1.8, .highPassHz = 4000, .metallic = 0.45, .seed = 53}));
  list.push_back(Clap("Clap", 0.4, 54));
  // This is the Acid that makes a sample, not the pattern helper of the same name further down.
  // The helper hides it from code that follows in this namespace, so Instruments() has to stay
  // above it.
  list.push_back(Acid("Bassline.Edit", 0.85, 2600, 0.8));
  list.push_back(Tone("HC.Synth", {.wave = ToneParams::Wave::kPulse,
                                   .cutoffHz = 1800,
                                   .cutoffEnvHz = 4500,
                                   .cutoffDecay = 0.05,
                                   .resonance = 0.45,
                                   .decaySeconds = 0.2,
                                   .sustain = 0.0,
                                   .seconds = 0.45,
                                   .looped = false,
                                   .detuneCents = 10}));
  list.push_back(Snare("909.Snare", {.toneHz = 230,
                                     .toneDecay = 0.03,
                                     .noiseDecay = 0.08,
                                     .brightnessHz = 4800,
                                     .seconds = 0.3,
                                     .seed = 55}));
  list.push_back(Kick("TranceBassDrum", {.startHz = 190,
                                         .endHz = 47,
                                         .sweepSeconds = 0.04,
                                         .decaySeconds = 0.16,
                                         .click = 0.6,
                                         .drive = 2.0,
                                         .seed = 56}));
  return list;
}

// Levels add up: 0 is the kick alone, 1 adds both hats, 2 adds the clap. Intro() uses 0 and brings
// its own hats.
void Beat(PatternPen& pen, int level) {
  pen.Drums(kChKick, kBassDrum, "X...X...X...X...", 64, 40);
  if (level >= 1) {
    // Off-beat hats, the in-between ones cut short.
    pen.Drums(kChHat, kHihat, "..x...x...x...x.", 36, 20);
    pen.Drums(kChHat2, kHihat, "c.c.c.c.c.c.c.cc", 20, 14);
  }
  if (level >= 2) pen.Drums(kChClap, kClap, "....x.......x...", 42, 30);
}

void Acid(PatternPen& pen, const Progression& bars) {
  pen.Bass(kChAcid, kAcid, kKey, bars, "r.ro.rf.r.orr.of", 40, 34);
  // Slides up and down between some notes, like a sequencer's accent.
  for (int row = 0; row < kRows; ++row) {
    // Row 7 of a bar has no note of its own, so the upward slide bends the one struck on row 6.
    // Row 15 has a note, which slides down as it sounds. At speed 6 a slide moves on five of the
    // six ticks: 0x08 adds up to 40 steps and 0x06 to 30.
    if (row % 16 == 7) pen.Effect(row, kChAcid, 'F', 0x08);
    if (row % 16 == 15) pen.Effect(row, kChAcid, 'E', 0x06);
  }
}

void Strings(PatternPen& pen, const Progression& bars, int volume) {
  pen.Chords({kChStr1, kChStr2, kChStr3}, kTranceString, kKey, bars, 59, volume);
}

void Stabs(PatternPen& pen, const Progression& bars) {
  pen.Bass(kChStab, kStab, kKey, bars, "..r..r....r..r..", 64, 26);
  // Panning runs from 0x00 to 0x80 with the middle at 0x40. Row 2 sends the stab left and row 10
  // right; the stabs on rows 5 and 13 have no command and stay where the last one was put.
  for (int row = 2; row < kRows; row += 8)
    pen.Effect(row, kChStab, 'X', row % 16 < 8 ? 0x18 : 0x68);
}

const char* const kLead = "x-x-x-x-x---x---x-x-x-x-g-------x-x-x-x-x---x---x-x-x-g---------";

PatternGrid Intro() {
  PatternGrid grid;
  PatternPen pen(grid);
  Beat(pen, 0);
  pen.Drums(kChHat, kHihat, "..o...o...o...o.", 24, 24, kC4, 32);
  pen.Bass(kChBass, kBassSynth, kKey, kLoop, "..r...r...r...r.", 28, 40);
  return grid;
}

PatternGrid Groove(int variant) {
  PatternGrid grid;
  PatternPen pen(grid);
  Beat(pen, 2);
  pen.Bass(kChBass, kBassSynth, kKey, kLoop, "..r...r...r...ro", 28, 42);
  Acid(pen, kLoop);
  if (variant >= 1) Strings(pen, kLoop, 22);
  if (variant >= 2) Stabs(pen, kLoop);
  if (variant == 3) {
    pen.Drums(kChSnare, kSnare909, "x.x.x.x.xxxxxxxx", 30, 30, kC4, 48);
    // Retriggering on each second tick gives three strikes in a row of six ticks, so the roll
    // thickens over the last eight rows.
    for (int row = 56; row < kRows; ++row) pen.Effect(row, kChSnare, 'Q', 0x02);
  }
  return grid;
}

// Half a pattern: the break after row 32 makes a two-bar fill.
PatternGrid Fill() {
  PatternGrid grid;
  PatternPen pen(grid);
  pen.Drums(kChKick, kBassDrum, "X...X...X...X...", 64, 40, kC4, 0, 16);
  pen.Drums(kChSnare, kSnare909, "x.x.x.x.", 28, 28, kC4, 0, 16);
  pen.Drums(kChSnare, kSnare909, "xxxxxxxx", 34, 34, kC4, 16, 32);
  for (int row = 16; row < 32; ++row) pen.Effect(row, kChSnare, 'Q', row < 24 ? 0x03 : 0x02);
  Strings(pen, {6, 6, 6, 6}, 26);
  // The break takes effect once row 31 has played, so 32 rows are heard and the strings in bars
  // three and four are not.
  pen.Effect(31, kChCrash, 'C', 0x00);
  return grid;
}

PatternGrid Peak(int variant) {
  PatternGrid grid;
  PatternPen pen(grid);
  Beat(pen, 2);
  pen.Note(0, kChCrash, kC4, kCrash, 38);
  // Nothing sets the tempo back, so the Groove patterns that come round again after the first
  // Peak(0) also play at 140.
  if (variant == 0) pen.Effect(0, kChCrash, 'T', 140);
  pen.Bass(kChBass, kBassSynth, kKey, kLift, "..r...r...r...ro", 28, 42);
  Acid(pen, kLift);
  Strings(pen, kLift, 24);
  Stabs(pen, kLift);
  pen.Arpeggio(kChArp, kTranceSynth, kKey, kLift, 64, 18);
  pen.Melody(kChLead, kTranceSynth, kKey, kLift, kLead, 7, 13, 400 + variant, 34);
  return grid;
}

PatternGrid Outro() {
  PatternGrid grid;
  PatternPen pen(grid);
  pen.Drums(kChKick, kBassDrum, "X...X...X...X...", 64, 40, kC4, 0, 48);
  pen.Drums(kChHat, kHihat, "..x...x...x...x.", 30, 20, kC4, 0, 32);
  Acid(pen, kLoop);
  // Falls from 34 on row 32 to 3 on row 63, so it stays above zero.
  for (int row = 32; row < kRows; ++row) pen.Volume(row, kChAcid, 34 - (row - 32));
  Strings(pen, {0}, 24);
  for (int row = 16; row < kRows; row += 16) {
    // The strings strike once a bar. Clearing rows 16, 32 and 48 leaves the first chord ringing,
    // so the slides below can fade it in one long line.
    for (int ch : {kChStr1, kChStr2, kChStr3}) pen.At(row, ch) = Cell{};
  }
  for (int row = 1; row < kRows; row += 2) {
    // 0xF1 lowers the volume by one, once per row. Over the odd rows, a voice that starts at 24
    // reaches zero on row 47.
    for (int ch : {kChStr1, kChStr2, kChStr3}) pen.Effect(row, ch, 'D', 0xF1);
  }
  pen.Note(48, kChCrash, kC4, kCrash, 30);
  for (int ch : {kChAcid, kChStr1, kChStr2, kChStr3}) pen.KeyOff(63, ch);
  return grid;
}

}  // namespace

Song ComposeDataPhobia() {
  Song song;
  song.title = "Data-phobia";
  song.speed = 6;
  song.tempo = 135;
  song.channels = AlternatingChannels(kChannelCount, 5, 10, {{kChKick, 7}, {kChBass, 7}});
  song.instruments = Instruments();
  // song.orders picks patterns by their place here, so putting one in the middle means renumbering
  // the orders. Played through, that is 352 rows at 135 BPM and 480 at 140, about 90 seconds,
  // inside the 60 to 150 that DemoSongsTest allows.
  song.patterns = {Intro(), Groove(0), Groove(1), Groove(2), Groove(3),
                   Fill(),  Peak(0),   Peak(1),   Outro()};
  song.orders = {0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 5, 6, 7, 8};
  // An index from 0, hence the minus one. The function below renders the same pad at a given
  // length: 44100 samples come to 2.0 seconds, the length used in Instruments().
  song.fillerInstrument = kTranceString - 1;
  song.renderFiller = [](std::size_t samples) {
    return Pad("TranceString", {.voices = 6,
                                .detuneCents = 18,
                                .cutoffHz = 3000,
                                .attackSeconds = 0.2,
                                .seconds = double(samples) / 22050.0,
                                .vibratoHz = 4.8,
                                .vibratoCents = 5,
                                .seed = 51});
  };
  return song;
}

}  // namespace orvesta::driver::demo_songs
