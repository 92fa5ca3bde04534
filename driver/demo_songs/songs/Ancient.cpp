// "Ancient": a calm flute piece in D minor at 96 BPM. A sung chord and an electric piano carry
// the flute; a soft beat, a violin and a plucked synth join; it slows down at the end. The
// order list skips a marker position on the way.
#include "driver/demo_songs/Composer.h"
#include "driver/demo_songs/Songs.h"

namespace orvesta::driver::demo_songs {

namespace {

// The order here mirrors the push_back calls in Instruments(), with the first sample as number 1.
// A sample inserted in only one of the two places would shift every later instrument.
enum : int {
  kShortCym = 1,
  kOpenHihat,
  kClosedHihat,
  kFlute1,
  kFlute2,
  kSing,
  kSynthBass,
  kSnare,
  kPluck,
  kBassKick,
  kCrash,
  kClap,
  kSoftHihat,
  kPiano,
  kDrumline,
  kViolin,
  kCrescCymbal
};

// Columns of the pattern grid, counted from 0. Some carry more than their name says: the pluck
// channel plays the drumline in the bridge, and the crash channel also holds the speed changes.
enum : int {
  kChKick,
  kChSnare,
  kChHat,
  kChOpenHat,
  kChCrash,
  kChBass,
  kChKeys1,
  kChKeys2,
  kChKeys3,
  kChFlute,
  kChEcho,
  kChViolin,
  kChSing,
  kChPluck,
  kChannelCount
};

// The minor scale on 50 runs 50, 52, 53, 55, 57, 58, 60, so degree 5 is B flat 58 and degree 6 is
// C 60.
const Scale kKey = Scale::Minor(50);       // D minor
const Progression kVerse = {0, 5, 6, 4};   // Dm Bb C Am
const Progression kBridge = {3, 0, 5, 6};  // Gm Dm Bb C

std::vector<SynthSample> Instruments() {
  std::vector<SynthSample> list;
  list.push_back(Metal(
      "ShortCym",
      {.decaySeconds = 0.15, .seconds = 0.5, .highPassHz = 5000, .metallic = 0.6, .seed = 31}));
  list.push_back(Metal("OpenHihat", {.decaySeconds = 0.22, .seconds = 0.7, .seed = 32}));
  list.push_back(Metal("ClosedHihat", {.decaySeconds = 0.03, .seconds = 0.1, .seed = 33}));
  list.push_back(Flute("Flute O1", 0.25, 1.6, 34));
  list.push_back(Flute("Flute O2", 0.55, 1.2, 35));
  // The name, the vowel, the 4 and the seed 36 are repeated in renderFiller below and have to stay
  // the same there.
  list.push_back(Voice("Sing", 'a', 4, 2.5, 36));  // grown to fill the file
  list.push_back(Tone("SynthBass",
                      {.wave = ToneParams::Wave::kTriangle,
                       .fundamentalOctave = 2,
                       .cutoffHz = 900,
                       .decaySeconds = 0.4,
                       .sustain = 0.7,
                       .seconds = 1.2,
                       .subLevel = 0.3},
                      11025));
  list.push_back(Snare(
      "Snare",
      {.toneHz = 180, .noiseDecay = 0.08, .noiseLevel = 0.6, .brightnessHz = 2500, .seed = 37}));
  list.push_back(Tone("Pro HC Synth", {.wave = ToneParams::Wave::kSaw,
                                       .cutoffHz = 1200,
                                       .cutoffEnvHz = 3500,
                                       .cutoffDecay = 0.06,
                                       .resonance = 0.3,
                                       .decaySeconds = 0.35,
                                       .sustain = 0.0,
                                       .seconds = 0.6,
                                       .looped = false}));
  list.push_back(Kick(
      "HC BassKick",
      {.startHz = 140, .endHz = 52, .decaySeconds = 0.2, .click = 0.25, .drive = 1.3, .seed = 38}));
  list.push_back(Metal(
      "CrashCymbal",
      {.decaySeconds = 0.5, .seconds = 1.4, .highPassHz = 4000, .metallic = 0.4, .seed = 39}));
  list.push_back(Clap("Clap", 0.35, 40));
  list.push_back(Metal(
      "SoftHihat",
      {.decaySeconds = 0.05, .seconds = 0.15, .highPassHz = 5000, .metallic = 0.2, .seed = 41}));
  list.push_back(ElectricPiano("ENQ-Piano", 1.4));
  list.push_back(TunedDrum("Dist.Drumline", 3, 0.18, 1.2, 0.8, 42));
  list.push_back(Violin("GM-Violin", 1.5, 43));
  list.push_back(Metal("Cresc.Cymbal", {.decaySeconds = 0.6,
                                        .seconds = 1.5,
                                        .highPassHz = 3500,
                                        .metallic = 0.4,
                                        .reversed = true,
                                        .seed = 44}));
  return list;
}

// The chords have to be in the grid first, because the repeats are copied from it.
void Keys(PatternPen& pen, const Progression& bars, int volume) {
  pen.Chords({kChKeys1, kChKeys2, kChKeys3}, kPiano, kKey, bars, 62, volume);
  // The piano plays each chord again on the third beat, softer.
  for (int row = 8; row < kRows; row += 16) {
    for (int ch : {kChKeys1, kChKeys2, kChKeys3}) {
      // Row 8 copies row 0, row 24 copies row 16, and so on. The copy brings the full volume with
      // it, so the softer value is set afterwards: 30 becomes 20.
      pen.At(row, ch) = pen.At(row - 8, ch);
      pen.At(row, ch).volume = static_cast<std::uint8_t>(volume * 2 / 3);
    }
  }
}

void SoftBeat(PatternPen& pen, bool full) {
  pen.Drums(kChKick, kBassKick, full ? "X.......X.....o." : "X.......X.......", 64, 36);
  pen.Drums(kChHat, kSoftHihat, "..o...o...o...oo", 28, 18);
  if (full) {
    pen.Drums(kChSnare, kSnare, "....x.......x...", 36, 20);
    // The closed hat plays in the open hat's channel, which lets Chorus replace some of these hits
    // with open ones.
    pen.Drums(kChOpenHat, kClosedHihat, "x.o.x.o.x.o.x.oc", 22, 14);
  }
}

void Sing(PatternPen& pen, const Progression& bars, int volume) {
  pen.Chords({kChSing}, kSing, kKey, bars, 57, volume);
}

// The flute's echo: each note a few ticks late, quieter, on the other side.
void Echo(PatternPen& pen) {
  // Moves the echo to pan position 13, far from the flute at 5. A cell has room for one effect, so
  // row 0 cannot hold a note delay as well; the loop starts at row 1 and a flute note on row 0
  // gets no echo.
  pen.Effect(0, kChEcho, 'S', 0x8D);
  for (int row = 1; row < kRows; ++row) {
    const Cell& flute = pen.At(row, kChFlute);
    // Key-offs and empty cells are passed over, so an echo note rings until the next one replaces
    // it.
    if (flute.note < kKeyOff && flute.instrument != 0) {
      // The pitch 0 is only a placeholder. The next line puts in the flute's note byte, which is
      // already packed, so it must come after this call.
      pen.Note(row, kChEcho, 0, kFlute2, 18);
      pen.At(row, kChEcho).note = flute.note;
      // 0xD3 holds the note back three ticks, half of a six-tick row, or about 78 ms at tempo 96.
      pen.Effect(row, kChEcho, 'S', 0xD3);
    }
  }
}

const char* const kFluteA = "x-------x---x---x-------x-------x---x---g-------x-------x-------";
const char* const kFluteB = "x---x---x-------x---x---x-------x-x-x---x-------g---------------";
const char* const kFluteLong = "x---------------x-------x-------x---------------g---------------";

PatternGrid Intro() {
  PatternGrid grid;
  PatternPen pen(grid);
  // Outro leaves the speed at 12, so the opening sets it back to 6 for a song that starts over.
  pen.Effect(0, kChCrash, 'A', 6);
  Sing(pen, kVerse, 30);
  Keys(pen, kVerse, 30);
  pen.Melody(kChFlute, kFlute1, kKey, kVerse, kFluteLong, 7, 12, 51, 44);
  Echo(pen);
  return grid;
}

// Variants 0 to 2 build up: 1 brings the full beat and the violin, 2 adds the pluck and changes
// the flute rhythm. Variants 0 and 1 share a rhythm but pass different numbers, 60 and 61, to
// Melody.
PatternGrid Verse(int variant) {
  PatternGrid grid;
  PatternPen pen(grid);
  SoftBeat(pen, variant > 0);
  Sing(pen, kVerse, 22);
  Keys(pen, kVerse, 26);
  pen.Bass(kChBass, kSynthBass, kKey, kVerse, "r.......r...f...", 26, 44);
  pen.Melody(kChFlute, kFlute1, kKey, kVerse, variant == 2 ? kFluteB : kFluteA, 7, 13, 60 + variant,
             46);
  Echo(pen);
  if (variant >= 1) pen.Chords({kChViolin}, kViolin, kKey, kVerse, 62, 22);
  if (variant == 2) {
    pen.Arpeggio(kChPluck, kPluck, kKey, kVerse, 74, 16);
  }
  // The cymbal is rendered reversed, so it swells through the last bar towards the next pattern.
  if (variant == 0) pen.Note(48, kChCrash, kC4, kCrescCymbal, 30);
  return grid;
}

PatternGrid Bridge() {
  PatternGrid grid;
  PatternPen pen(grid);
  pen.Drums(kChKick, kBassKick, "X...............", 64, 36);
  // The drumline can borrow the pluck channel because the bridge has no arpeggio.
  pen.Drums(kChPluck, kDrumline, "x..o..o.x..o.ooo", 34, 22, 38);
  pen.Drums(kChHat, kShortCym, "........o.......", 20, 20);
  Sing(pen, kBridge, 28);
  Keys(pen, kBridge, 24);
  pen.Bass(kChBass, kSynthBass, kKey, kBridge, "r...............", 26, 40);
  pen.Chords({kChViolin}, kViolin, kKey, kBridge, 62, 30);
  // The violin trembles through the bridge.
  for (int row = 0; row < kRows; ++row) {
    // Rows where a violin note starts are left without tremolo, so the violin chords must be
    // written before this loop.
    if (pen.At(row, kChViolin).note == kNoNote) pen.Effect(row, kChViolin, 'R', 0x43);
  }
  pen.Melody(kChFlute, kFlute1, kKey, kBridge, kFluteLong, 8, 14, 70, 48);
  Echo(pen);
  pen.Note(48, kChCrash, kC4, kCrescCymbal, 34);
  return grid;
}

PatternGrid Chorus() {
  PatternGrid grid;
  PatternPen pen(grid);
  SoftBeat(pen, true);
  // The claps and open hats land on rows that SoftBeat has already filled in these channels. They
  // have to come second to replace the snare and the closed hat there.
  pen.Drums(kChSnare, kClap, "....x.......x...", 34, 34);
  pen.Drums(kChOpenHat, kOpenHihat, "..x...x...x...x.", 24, 24);
  pen.Note(0, kChCrash, kC4, kCrash, 34);
  Sing(pen, kVerse, 28);
  Keys(pen, kVerse, 26);
  pen.Bass(kChBass, kSynthBass, kKey, kVerse, "r.....r.r...f.o.", 26, 46);
  pen.Melody(kChFlute, kFlute1, kKey, kVerse, kFluteB, 9, 15, 80, 48);
  Echo(pen);
  pen.Chords({kChViolin}, kViolin, kKey, kVerse, 69, 24);
  pen.Arpeggio(kChPluck, kPluck, kKey, kVerse, 74, 14);
  return grid;
}

PatternGrid Outro() {
  PatternGrid grid;
  PatternPen pen(grid);
  Sing(pen, {0}, 30);
  // Calls Chords directly instead of Keys, so the ending has no repeated chord on the third beat.
  pen.Chords({kChKeys1, kChKeys2, kChKeys3}, kPiano, kKey, {0, 5, 4, 0}, 62, 28);
  pen.Melody(kChFlute, kFlute1, kKey, {0, 5, 4, 0},
             "x---------------x---------------x-------x-------x---------------", 7, 11, 90, 44);
  Echo(pen);
  // A ritardando: the last bars slow down step by step.
  pen.Effect(32, kChCrash, 'A', 7);
  // Speed is the number of ticks per row, so larger values are slower. At tempo 96, speed 7 gives
  // about 82 BPM, 9 gives 64 and 12 gives 48.
  pen.Effect(48, kChCrash, 'A', 9);
  pen.Effect(56, kChCrash, 'A', 12);
  // A fine slide lowers the volume by one step once per row, however many ticks the row has, so
  // the slowdown does not hasten the fade.
  for (int row = 33; row < kRows; ++row) pen.Effect(row, kChSing, 'D', 0xF1);
  // Releases the flute, its echo and the piano on the last row; the voice is faded by the slide
  // above instead.
  for (int ch : {kChFlute, kChEcho, kChKeys1, kChKeys2, kChKeys3}) pen.KeyOff(63, ch);
  return grid;
}

}  // namespace

Song ComposeAncient() {
  Song song;
  song.title = "Ancient";
  song.speed = 6;
  song.tempo = 96;
  song.channels = AlternatingChannels(
      kChannelCount, 6, 9,
      {{kChKick, 7}, {kChBass, 8}, {kChFlute, 5}, {kChEcho, 11}, {kChKeys1, 4}, {kChKeys3, 11}});
  song.instruments = Instruments();
  song.patterns = {Intro(), Verse(0), Verse(1), Verse(2), Bridge(), Chorus(), Outro()};
  // The numbers are indexes into song.patterns. The skip marker takes up a position of its own, so
  // from there on list positions and pattern numbers no longer agree.
  song.orders = {0, 1, 2, kSkipOrder, 3, 4, 5, 2, 3, 6};
  song.fillerInstrument = kSing - 1;
  song.renderFiller = [](std::size_t samples) {
    // Dividing by 22050 converts samples to seconds: 55125 samples are 2.5 seconds, as in
    // Instruments().
    return Voice("Sing", 'a', 4, double(samples) / 22050.0, 36);
  };
  return song;
}

}  // namespace orvesta::driver::demo_songs
