// "Above the clouds...": bright and uplifting, D major at 140 BPM. Tribal drums open it, rave
// strings and chord stabs lift it, two synth leads sing in thirds; after the last chorus it
// jumps back to the first chorus, which is where the song comes round again.
#include "driver/demo_songs/Composer.h"
#include "driver/demo_songs/Songs.h"

namespace orvesta::driver::demo_songs {

namespace {

// Instrument numbers start at 1 and follow the order in which Instruments() fills its list:
// kBassDrum = 1 is entry 0, kRaveString = 13 is entry 12. Zero stays free to mean that a cell
// names no instrument, which Harmony tests for. Adding or moving an instrument means changing the
// enum and the list alike.
enum : int {
  kBassDrum = 1,
  kTom,
  kTribalSnare,
  kConga,
  kClap,
  kHihat,
  kTechnoHihat,
  kSnare,
  kSynth,
  kCrash,
  kBlowBass,
  kGmSynth,
  kRaveString,
  kAccMajor,
  kAccMinor,
  kString
};

// Channel columns count from 0, so the closing kChannelCount comes out as their number, 16, and
// has to stay last.
enum : int {
  kChKick,
  kChClap,
  kChSnare,
  kChHat,
  kChHat2,
  kChTom,
  kChConga,
  kChCrash,
  kChBass,
  kChPad1,
  kChPad2,
  kChPad3,
  kChStab,
  kChLead,
  kChHarmony,
  kChString,
  kChannelCount
};

const Scale kKey = Scale::Major(50);       // D major
// Degrees count from 0 and each entry lasts one bar of 16 rows, so 4 is the fifth note of the
// scale, A.
const Progression kVerse = {0, 4, 5, 3};   // D A Bm G
const Progression kChorus = {3, 4, 0, 0};  // G A D D

std::vector<SynthSample> Instruments() {
  std::vector<SynthSample> list;
  list.push_back(Kick(
      "BassDrum",
      {.startHz = 175, .endHz = 49, .decaySeconds = 0.17, .click = 0.5, .drive = 1.8, .seed = 81}));
  list.push_back(TunedDrum("Tribal Tom", 3, 0.22, 0.7, 0.4, 82));
  list.push_back(Snare("Tribal Snare", {.toneHz = 160,
                                        .toneDecay = 0.08,
                                        .noiseDecay = 0.12,
                                        .noiseLevel = 0.6,
                                        .brightnessHz = 2200,
                                        .seed = 83}));
  list.push_back(TunedDrum("Conga", 4, 0.1, 0.4, 0.5, 84));
  list.push_back(Clap("Clap", 0.45, 85));
  list.push_back(Metal("Hihat", {.decaySeconds = 0.06, .seconds = 0.2, .seed = 86}));
  list.push_back(Metal("Techno Hihat",
                       {.decaySeconds = 0.03, .seconds = 0.1, .highPassHz = 8000, .seed = 87}));
  list.push_back(
      Snare("Snare", {.toneHz = 220, .noiseDecay = 0.09, .brightnessHz = 4200, .seed = 88}));
  list.push_back(Tone("Synth",
                      {.wave = ToneParams::Wave::kSaw,
                       .fundamentalOctave = 5,
                       .cutoffHz = 3200,
                       .cutoffEnvHz = 3000,
                       .cutoffDecay = 0.1,
                       .resonance = 0.25,
                       .decaySeconds = 0.3,
                       .sustain = 0.65,
                       .seconds = 1.0,
                       .detuneCents = 10},
                      44100));
  list.push_back(Metal(
      "CrashCymbal",
      {.decaySeconds = 0.7, .seconds = 2.2, .highPassHz = 3800, .metallic = 0.45, .seed = 89}));
  list.push_back(BlowBass("BlowBass", 1.0, 90));
  list.push_back(Tone("GM-Synth",
                      {.wave = ToneParams::Wave::kTriangle,
                       .fundamentalOctave = 5,
                       .cutoffHz = 5000,
                       .decaySeconds = 0.3,
                       .sustain = 0.7,
                       .seconds = 1.0},
                      44100));
  // The renderFiller lambda at the end of the song repeats these settings with a different length.
  // Change both together, or the filler will no longer match this sound.
  list.push_back(Pad("RaveString", {.voices = 7,
                                    .detuneCents = 20,
                                    .cutoffHz = 4200,
                                    .attackSeconds = 0.15,
                                    .seconds = 2.0,
                                    .seed = 91}));
  list.push_back(SawChord("Trance Acc.O1", ChordKind::kMajor, 0.7));
  list.push_back(SawChord("Trance Acc.O2", ChordKind::kMinor, 0.7));
  list.push_back(Violin("String", 2.2, 92));
  return list;
}

// In C++ the % operator keeps the sign, so the extra + 7 brings negative degrees into range: -2
// becomes 5, which is minor. In a major key the triads on degrees 1, 2 and 5 are minor; the
// remaining degrees take the major sample.
bool IsMinor(int degree) {
  const int d = ((degree % 7) + 7) % 7;
  return d == 1 || d == 2 || d == 5;
}

// Both sizes serve as divisors here, so neither bars nor steps may be empty.
void Stabs(PatternPen& pen, const Progression& bars, std::string_view steps, int volume) {
  for (int row = 0; row < kRows; ++row) {
    // A step string shorter than 16 repeats within the bar: with 8 steps, row 9 reads index 1.
    if (steps[static_cast<std::size_t>(row % 16) % steps.size()] == '.') continue;
    const int degree = bars[static_cast<std::size_t>(row / 16) % bars.size()];
    // The root climbs by octaves until it reaches 57, which keeps the stabs within one octave: D
    // 50 becomes 62, G 55 becomes 67, A 57 stays.
    Pitch root = kKey.At(degree);
    while (root < 57) root += 12;
    // The whole chord is baked into the sample, so one channel and one note are enough; the degree
    // only decides between the major and the minor sample.
    pen.Note(row, kChStab, root, IsMinor(degree) ? kAccMinor : kAccMajor, volume);
  }
}

void Pads(PatternPen& pen, const Progression& bars, int volume) {
  pen.Chords({kChPad1, kChPad2, kChPad3}, kRaveString, kKey, bars, 62, volume);
}

void Tribal(PatternPen& pen) {
  pen.Drums(kChTom, kTom, "x..o..x...o.x.oo", 40, 26, 38);
  pen.Drums(kChConga, kConga, "..x.o..x..x.o.xo", 30, 20, 62);
  // Every fourth row moves the conga to the other side: rows 0, 8, 16 get 0x20 and rows 4, 12, 20
  // get 0x60, equally far from 0x40.
  for (int row = 0; row < kRows; row += 4) pen.Effect(row, kChConga, 'X', row % 8 ? 0x60 : 0x20);
  pen.Drums(kChSnare, kTribalSnare, "........x......o", 30, 18);
}

void Beat(PatternPen& pen, bool full) {
  pen.Drums(kChKick, kBassDrum, "X...X...X...X...", 64, 40);
  pen.Drums(kChHat, kHihat, "..x...x...x...x.", 34, 20);
  if (full) {
    pen.Drums(kChClap, kClap, "....x.......x...", 42, 30);
    pen.Drums(kChHat2, kTechnoHihat, "x.o.x.o.x.o.x.oo", 22, 14);
  }
}

// The harmony line follows the lead a third below, within the scale.
void Harmony(PatternPen& pen) {
  // The lead must already be in the grid, since each harmony cell is derived from the lead cell on
  // the same row. The cell is a copy, so the lead itself stays as it was.
  for (int row = 0; row < kRows; ++row) {
    Cell cell = pen.At(row, kChLead);
    // Only real notes lie below kKeyOff. Other cells are copied unchanged, so the harmony releases
    // where the lead does.
    if (cell.note < kKeyOff) {
      // A note byte holds the octave in its high four bits and the semitone in the low four: 0x42
      // is 4 * 12 + 2 = 50.
      const int pitch = (cell.note >> 4) * 12 + (cell.note & 15);
      // The two loops find the highest scale degree not above the pitch, climbing first and then
      // stepping down for pitches under the root. F sharp 66 is degree 9, so the harmony takes
      // degree 7, D 62.
      int degree = 0;
      while (kKey.At(degree + 1) <= pitch) ++degree;
      while (kKey.At(degree) > pitch) --degree;
      cell.note = NoteByte(kKey.At(degree - 2));
      if (cell.instrument) cell.instrument = kGmSynth;
      // Scaling the kNoVolume marker would turn it into a real volume, so it is left alone. The
      // lead's 36 becomes 27.
      if (cell.volume != kNoVolume) cell.volume = static_cast<std::uint8_t>(cell.volume * 3 / 4);
    }
    pen.At(row, kChHarmony) = cell;
  }
}

const char* const kLeadA = "x---x-x-x---x---g-------x---x-x-x---x-x-x-------g-------x---x---";
const char* const kLeadB = "x-x-x---x-x-x---x-x-x---g-------x-x-x---x-x-x---x-------g-------";

PatternGrid Intro(bool second) {
  PatternGrid grid;
  PatternPen pen(grid);
  Tribal(pen);
  pen.Note(0, kChCrash, kC4, kCrash, 40);
  if (second) {
    Pads(pen, kVerse, 24);
    // The last argument is the starting row, so the kick enters halfway through the pattern.
    pen.Drums(kChKick, kBassDrum, "X...X...X...X...", 64, 40, kC4, 32);
  }
  return grid;
}

PatternGrid Verse(int variant) {
  PatternGrid grid;
  PatternPen pen(grid);
  Beat(pen, variant > 0);
  pen.Drums(kChConga, kConga, "..x.o..x..x.o.xo", 24, 16, 62);
  pen.Bass(kChBass, kBlowBass, kKey, kVerse, "r.or.or.r.or.ofo", 26, 42);
  Pads(pen, kVerse, 22);
  pen.Melody(kChString, kString, kKey, kVerse,
             "x---------------x---------------x---------------x-------x-------", 7, 11,
             800 + variant, 26);
  if (variant == 1) {
    pen.Melody(kChLead, kSynth, kKey, kVerse, kLeadB, 7, 14, 810, 34);
    pen.Note(48, kChCrash, kC4, kCrash, 26);
  }
  return grid;
}

PatternGrid Chorus(int variant) {
  PatternGrid grid;
  PatternPen pen(grid);
  Beat(pen, true);
  pen.Note(0, kChCrash, kC4, kCrash, 44);
  pen.Bass(kChBass, kBlowBass, kKey, kChorus, "r.or.or.r.or.orf", 26, 44);
  Pads(pen, kChorus, 24);
  Stabs(pen, kChorus, "..x..x..x..x.x..", 30);
  // Harmony below reads this line, so the melody has to be written first.
  pen.Melody(kChLead, kSynth, kKey, kChorus, variant == 0 ? kLeadA : kLeadB, 9, 16, 820 + variant,
             36);
  Harmony(pen);
  if (variant == 1) {
    // The fill starts at row 48, hits every second row, then every row from 56, which is where the
    // retrigger effect begins. 0x02 repeats the hit every two ticks, three times in a six-tick
    // row.
    pen.Drums(kChSnare, kSnare, "x.x.x.x.xxxxxxxx", 30, 30, kC4, 48);
    for (int row = 56; row < kRows; ++row) pen.Effect(row, kChSnare, 'Q', 0x02);
    pen.Drums(kChTom, kTom, "x...x...", 40, 40, 38, 48);
  }
  return grid;
}

PatternGrid Breakdown() {
  PatternGrid grid;
  PatternPen pen(grid);
  Pads(pen, kVerse, 30);
  pen.Melody(kChString, kString, kKey, kVerse,
             "x-------x-------x---------------x-------x-------x---------------", 9, 14, 830, 34);
  for (int row = 0; row < kRows; ++row) {
    // Tremolo goes only on rows where no pad note starts, so Pads has to run before this loop.
    if (pen.At(row, kChPad2).note == kNoNote) pen.Effect(row, kChPad2, 'R', 0x52);
  }
  Tribal(pen);
  pen.Effect(0, kChStab, 'S', 0x84);
  Stabs(pen, kVerse, "x...............", 24);
  pen.Note(48, kChCrash, kC4, kCrash, 30);
  return grid;
}

// The last chorus, which ends by jumping back to the first one.
PatternGrid FinalChorus() {
  // Starts from a finished copy of the first chorus. That variant leaves the tom channel empty, so
  // the toms added below replace nothing.
  PatternGrid grid = Chorus(0);
  PatternPen pen(grid);
  pen.Drums(kChTom, kTom, "x..o..x...o.x.oo", 36, 26, 38);
  // The jump sits on the last row so that the pattern plays out in full. Its parameter is a
  // position in the order list, not a pattern number, and has to follow if entries are inserted
  // before the first chorus.
  pen.Effect(63, kChCrash, 'B', 0x03);
  return grid;
}

}  // namespace

Song ComposeAboveTheClouds() {
  Song song;
  song.title = "Above the clouds...";
  // Four rows of six ticks make 24 ticks, one beat, so at this speed the tempo value equals the
  // BPM.
  song.speed = 6;
  song.tempo = 140;
  song.channels = AlternatingChannels(kChannelCount, 5, 10,
                                      {{kChKick, 7}, {kChBass, 8}, {kChPad1, 3}, {kChPad3, 12}});
  song.instruments = Instruments();
  song.patterns = {Intro(false), Intro(true), Verse(0),    Chorus(0),
                   Chorus(1),    Verse(1),    Breakdown(), FinalChorus()};
  // Order 3 is the first chorus; the final chorus's jump goes back there.
  song.orders = {0, 1, 2, 3, 4, 2, 5, 6, 3, 4, 7};
  // The list index counts from 0 while instrument numbers count from 1, hence the - 1.
  song.fillerInstrument = kRaveString - 1;
  // Turns a sample count into seconds at 22050 per second: 44100 samples give 2.0, the length used
  // in Instruments().
  song.renderFiller = [](std::size_t samples) {
    return Pad("RaveString", {.voices = 7,
                              .detuneCents = 20,
                              .cutoffHz = 4200,
                              .attackSeconds = 0.15,
                              .seconds = double(samples) / 22050.0,
                              .seed = 91});
  };
  return song;
}

}  // namespace orvesta::driver::demo_songs
