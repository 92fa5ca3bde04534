// "Brain wave": house in F major at 124 BPM. Piano chords on the off-beats, congas that lag
// behind the beat, a deep organ and an acid line in the middle part, and a piano solo.
#include "driver/demo_songs/Composer.h"
#include "driver/demo_songs/Songs.h"

namespace orvesta::driver::demo_songs {

namespace {

// The numbers follow the push_back order in Instruments(), starting at 1. The three acid sounds
// must also stay next to each other, because Middle picks one by adding its variant to kAcid1.
enum : int {
  kOpenHihat = 1,
  kBass,
  kDrumline,
  kConga1,
  kConga2,
  kHihat,
  kSnare,
  kClap,
  kCrash,
  kBassDrum,
  kLeadSynth,
  kStabSynth,
  kAcid1,
  kAcid2,
  kAcid3,
  kOrgan,
  kPiano,
  kBlowBass,
  kHouseTom,
  kChordMajor,
  kChordMinor,
  kChordSus
};

// Columns from 0 to 11, with kChannelCount last as their number. The effects channel is shared by
// the crash, the snare, the house tom and the tempo changes.
enum : int {
  kChKick,
  kChClap,
  kChHat,
  kChOpenHat,
  kChConga,
  kChBass,
  kChChords,
  kChPiano,
  kChOrgan,
  kChAcid,
  kChSynth,
  kChFx,
  kChannelCount
};

// The major scale on 41 runs 41, 43, 45, 46, 48, 50, 52, so degree 3 is B flat 46 and degree 5 is
// D 50.
const Scale kKey = Scale::Major(41);       // F major
const Progression kVerse = {0, 5, 3, 4};   // F Dm Bb C
const Progression kMiddle = {5, 3, 0, 4};  // Dm Bb F C

std::vector<SynthSample> Instruments() {
  std::vector<SynthSample> list;
  list.push_back(Metal("OpenHihat", {.decaySeconds = 0.2, .seconds = 0.6, .seed = 71}));
  list.push_back(Tone("Bass",
                      {.wave = ToneParams::Wave::kSaw,
                       .fundamentalOctave = 2,
                       .cutoffHz = 450,
                       .cutoffEnvHz = 1400,
                       .cutoffDecay = 0.07,
                       .resonance = 0.35,
                       .decaySeconds = 0.2,
                       .sustain = 0.5,
                       .seconds = 0.8,
                       .subLevel = 0.5},
                      11025));
  list.push_back(Kick("BD-Drumline", {.startHz = 130,
                                      .endHz = 55,
                                      .decaySeconds = 0.12,
                                      .seconds = 0.35,
                                      .click = 0.3,
                                      .seed = 72}));
  list.push_back(TunedDrum("Conga O1", 4, 0.09, 0.4, 0.5, 73));
  list.push_back(TunedDrum("Conga O2", 3, 0.12, 0.4, 0.5, 74));
  list.push_back(Metal("TechnoHihat", {.decaySeconds = 0.035, .seconds = 0.12, .seed = 75}));
  list.push_back(Snare("Snare", {.toneHz = 200, .noiseDecay = 0.1, .seed = 76}));
  list.push_back(Clap("Clap", 0.4, 77));
  list.push_back(Metal(
      "CrashCymbal",
      {.decaySeconds = 0.45, .seconds = 1.2, .highPassHz = 4000, .metallic = 0.45, .seed = 78}));
  list.push_back(Kick("9O9-BassDrum", {.startHz = 165,
                                       .endHz = 50,
                                       .decaySeconds = 0.2,
                                       .seconds = 0.5,
                                       .click = 0.45,
                                       .drive = 1.8,
                                       .seed = 79}));
  list.push_back(Tone("GM-Synth.Edit",
                      {.wave = ToneParams::Wave::kSquare,
                       .fundamentalOctave = 5,
                       .cutoffHz = 3500,
                       .decaySeconds = 0.3,
                       .sustain = 0.6,
                       .seconds = 0.5,
                       .detuneCents = 6},
                      44100));
  list.push_back(Tone("Synth", {.wave = ToneParams::Wave::kSaw,
                                .cutoffHz = 2000,
                                .cutoffEnvHz = 3000,
                                .cutoffDecay = 0.05,
                                .resonance = 0.3,
                                .decaySeconds = 0.25,
                                .sustain = 0.0,
                                .seconds = 0.4,
                                .looped = false,
                                .detuneCents = 12}));
  // The second and third arguments both rise from one acid sample to the next, so each Middle
  // variant gets its own tone.
  list.push_back(Acid("AcidResO1", 0.7, 1800, 0.45));
  list.push_back(Acid("AcidResO2", 0.85, 2800, 0.45));
  list.push_back(Acid("AcidResO3", 0.93, 4000, 0.45));
  list.push_back(Organ("KorgDeepOrgan", 2.0));  // grown to fill the file
  list.push_back(Piano("Piano", 4, 1.3));
  list.push_back(BlowBass("BlowBass", 1.0, 80));
  list.push_back(TunedDrum("HouseTom", 3, 0.12, 0.6, 0.3, 81));
  // Each sample is a complete chord, so PianoChords needs only one channel and chooses the chord
  // type by instrument number.
  list.push_back(PianoChord("PianoAccO1", ChordKind::kMajor, 0.9));
  list.push_back(PianoChord("PianoAccO2", ChordKind::kMinor, 0.9));
  list.push_back(PianoChord("PianoAccO3", ChordKind::kSus, 0.9));
  return list;
}

// Adding 7 before the second % handles negative degrees, whose remainder is negative in C++.
// Degree 5, D, gives true; degree 3, B flat, gives false.
bool IsMinor(int degree) {
  const int d = ((degree % 7) + 7) % 7;
  return d == 1 || d == 2 || d == 5;
}

// Levels add up: 0 is kick and hat, 1 brings the open hat, 2 the clap as well.
void Beat(PatternPen& pen, int level) {
  pen.Drums(kChKick, kBassDrum, "X...X...X...X...", 64, 40);
  pen.Drums(kChHat, kHihat, "x.x.x.x.x.x.x.x.", 24, 16);
  if (level >= 1) pen.Drums(kChOpenHat, kOpenHihat, "..x...x...x...x.", 30, 20);
  if (level >= 2) pen.Drums(kChClap, kClap, "....x.......x...", 40, 30);
}

// Off-beat piano chords: the chord sample's root is the written note.
void PianoChords(PatternPen& pen, const Progression& bars, std::string_view steps, int volume) {
  // Bars and steps must each hold at least one entry, since their sizes are used as divisors.
  for (int row = 0; row < kRows; ++row) {
    const char step = steps[static_cast<std::size_t>(row % 16) % steps.size()];
    if (step == '.') continue;
    const int degree = bars[static_cast<std::size_t>(row / 16) % bars.size()];
    // An 's' step takes the suspended chord whatever the degree; other sounding steps follow the
    // key.
    const int instrument = step == 's' ? kChordSus : IsMinor(degree) ? kChordMinor : kChordMajor;
    // Octaves are added until the root is at least 53, which puts the chords of this key between
    // 53 and 64: F 41 becomes 53, B flat 46 becomes 58, D 50 becomes 62.
    Pitch root = kKey.At(degree);
    while (root < 53) root += 12;
    pen.Note(row, kChChords, root, instrument, volume);
  }
}

// Congas a tick behind the grid, swinging left and right.
void Congas(PatternPen& pen) {
  // Hits fall on rows 2, 5, 7, 10, 12 and 14 of each bar. The loop below then adjusts just those
  // cells, so this call has to come first.
  pen.Drums(kChConga, kConga1, "..x..o.x..x.o.o.", 34, 24, 52);
  for (int row = 0; row < kRows; ++row) {
    Cell& cell = pen.At(row, kChConga);
    if (cell.note >= kKeyOff) continue;
    // The last two hits of the bar move to the second conga at the lower pitch 45, answering the
    // first conga at 52.
    if (row % 16 == 12 || row % 16 == 14) {
      cell.instrument = kConga2;
      cell.note = NoteByte(45);
    }
    // A cell holds one effect, so a hit is either delayed or panned. Of the rows that carry a hit,
    // only row 7 of each bar meets this test and comes one tick late, about 20 ms at tempo 124.
    // Rows 2 and 10 go to 0x30, rows 5, 12 and 14 to 0x50.
    if (row % 4 == 3) {
      pen.Effect(row, kChConga, 'S', 0xD1);
    } else {
      pen.Effect(row, kChConga, 'X', row % 8 < 4 ? 0x30 : 0x50);
    }
  }
}

const char* const kSolo = "x-x-x---x-x-g---x---x---x-x-x---x-x-x---x-x-g---x-------x---x---";

PatternGrid Intro() {
  PatternGrid grid;
  PatternPen pen(grid);
  pen.Drums(kChKick, kBassDrum, "X...X...X...X...", 64, 40);
  pen.Drums(kChHat, kHihat, "..x...x...x...x.", 22, 16, kC4, 16);
  Congas(pen);
  pen.Note(0, kChFx, kC4, kCrash, 30);
  return grid;
}

// The variants are not a simple build-up: 2 has the piano solo and a busier chord rhythm, while 3
// drops the solo and the snare for an arpeggio and a closing fill.
PatternGrid Groove(int variant) {
  PatternGrid grid;
  PatternPen pen(grid);
  Beat(pen, variant >= 1 ? 2 : 1);
  Congas(pen);
  pen.Bass(kChBass, kBass, kKey, kVerse, "..r...r...r..or.", 29, 44);
  PianoChords(pen, kVerse, variant == 2 ? "..x..x....x..x.s" : "..x...x...x...x.", 34);
  // Variant 3 is left out because its toms use the same channel.
  if (variant == 1 || variant == 2) pen.Drums(kChFx, kSnare, "....x.......x..o", 26, 16);
  if (variant == 2) {
    pen.Melody(kChPiano, kPiano, kKey, kVerse, kSolo, 7, 14, 700, 42, false);
  }
  if (variant == 3) {
    // The fill adds claps over Beat's own from row 48 and reaches one per row at row 56, where the
    // retrigger sets in.
    pen.Drums(kChClap, kClap, "x.x.x.x.xxxxxxxx", 34, 34, kC4, 48);
    // The low digit repeats the clap every two ticks; the high digit, A, raises the volume by two
    // at each repeat.
    for (int row = 56; row < kRows; ++row) pen.Effect(row, kChClap, 'Q', 0xA2);
    pen.Drums(kChFx, kHouseTom, "x..x..x.", 34, 34, 41, 48);
    pen.Effect(48, kChFx, 'S', 0x8F);
    pen.Arpeggio(kChSynth, kLeadSynth, kKey, kVerse, 65, 20);
  }
  return grid;
}

PatternGrid Middle(int variant) {
  PatternGrid grid;
  PatternPen pen(grid);
  Beat(pen, 2);
  pen.Note(0, kChFx, kC4, kCrash, 36);
  pen.Chords({kChOrgan}, kOrgan, kKey, kMiddle, 53, 30);
  pen.Bass(kChBass, kBlowBass, kKey, kMiddle, "r..r..r.r..r..o.", 29, 46);
  // Variants 0, 1 and 2 give instruments 13, 14 and 15. A variant of 3 would land on the organ.
  pen.Bass(kChAcid, kAcid1 + variant, kKey, kMiddle, "rrorrfrorrortrfr", 41, 30);
  // Rows 3 and 11 of each bar follow an 'o' step with an 'r' step. The portamento effect makes the
  // line glide to that note instead of striking it anew.
  for (int row = 3; row < kRows; row += 8) pen.Effect(row, kChAcid, 'G', 0x40);
  pen.Bass(kChSynth, kStabSynth, kKey, kMiddle, "...r.....r...r..", 65, 22);
  // Middle does not call Congas, so the drumline has this channel to itself.
  if (variant == 1) pen.Drums(kChConga, kDrumline, "..o...o...o...oo", 30, 30, kC4);
  return grid;
}

PatternGrid Outro() {
  PatternGrid grid;
  PatternPen pen(grid);
  pen.Drums(kChKick, kBassDrum, "X...X...X...X...", 64, 40, kC4, 0, 48);
  Congas(pen);
  // With a single entry, row / 16 % 1 is 0 in every bar, so the F chord sounds once at the start
  // of each.
  PianoChords(pen, {0}, "x...............", 36);
  pen.Melody(kChPiano, kPiano, kKey, {0, 3, 4, 0},
             "x---x---x-------x---x---x-------x-------x-------x---------------", 7, 11, 710, 40,
             false);
  // Slows by tempo, not by ticks per row: 124 drops to 118 at row 32 and 108 at row 48. The values
  // are decimal, unlike the hex parameters elsewhere.
  pen.Effect(32, kChFx, 'T', 118);
  pen.Effect(48, kChFx, 'T', 108);
  for (int ch : {kChConga, kChPiano}) pen.KeyOff(63, ch);
  return grid;
}

}  // namespace

Song ComposeBrainWave() {
  Song song;
  song.title = "Brain wave";
  song.speed = 6;
  song.tempo = 124;
  song.channels = AlternatingChannels(kChannelCount, 5, 10, {{kChKick, 7}, {kChBass, 8}});
  song.instruments = Instruments();
  // Groove takes up patterns 1 to 4 and Middle 5 to 7. The order list plays them through, then
  // repeats patterns 2 to 4 before the outro, number 8.
  song.patterns = {Intro(),   Groove(0), Groove(1), Groove(2), Groove(3),
                   Middle(0), Middle(1), Middle(2), Outro()};
  song.orders = {0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 8};
  // The organ is instrument 16 and so entry 15 of the list.
  song.fillerInstrument = kOrgan - 1;
  song.renderFiller = [](std::size_t samples) {
    // Samples divided by 22050 are seconds: 44100 give 2.0, the length in Instruments().
    return Organ("KorgDeepOrgan", double(samples) / 22050.0);
  };
  return song;
}

}  // namespace orvesta::driver::demo_songs
