// "No good forever": synth-driven, in G minor at 118 BPM. Two saw leads trade phrases over a
// deep pad, plucked synths and a voice choir; a double-time fill and a tempo lift before the
// last chorus, and a quiet room tone that breathes under the quiet parts.
#include "driver/demo_songs/Composer.h"
#include "driver/demo_songs/Songs.h"

namespace orvesta::driver::demo_songs {

namespace {

// Each value is the sample's place in Instruments() counted from 1, and kBass2 comes before kBass1
// in both. Three samples are named Synth1 and three Voice, so go by their order, not their names,
// when matching the two lists.
enum : int {
  kSynthRaw = 1,
  kSynthLoop,
  kDeepSynth,
  kBass2,
  kBass1,
  kBassDrum,
  kPluckA,
  kPluckB,
  kPluckC,
  kAir,
  kSubBass,
  kCrashBass,
  kVoiceDrums,
  kSnare,
  kHihat,
  kVoiceA,
  kVoiceO,
  kVoiceE
};

enum : int {
  kChKick,
  kChSnare,
  kChHat,
  kChBass,
  kChLead,
  kChPluck,
  kChPad,
  kChVoice1,
  kChVoice2,
  kChFx,
  kChannelCount
};

const Scale kKey = Scale::Minor(43);       // G minor
const Progression kVerse = {0, 5, 2, 6};   // Gm Eb Bb F
const Progression kChorus = {5, 6, 0, 0};  // Eb F Gm Gm

std::vector<SynthSample> Instruments() {
  std::vector<SynthSample> list;
  list.push_back(Tone("ProSynth2-Raw", {.wave = ToneParams::Wave::kSaw,
                                        .cutoffHz = 5000,
                                        .decaySeconds = 0.5,
                                        .sustain = 0.3,
                                        .seconds = 0.9,
                                        .looped = false,
                                        .detuneCents = 8}));
  list.push_back(Tone("ProSynth2-Loop", {.wave = ToneParams::Wave::kSaw,
                                         .cutoffHz = 2400,
                                         .cutoffEnvHz = 2500,
                                         .cutoffDecay = 0.15,
                                         .resonance = 0.35,
                                         .decaySeconds = 0.4,
                                         .sustain = 0.7,
                                         .seconds = 1.6,
                                         .detuneCents = 11}));
  list.push_back(Pad("DeepSynth", {.voices = 4,
                                   .detuneCents = 10,
                                   .cutoffHz = 1100,
                                   .attackSeconds = 0.4,
                                   .seconds = 3.0,
                                   .fundamentalOctave = 3,
                                   .seed = 61}));  // grown to fill
  list.push_back(Tone("Pro.BasslineO2",
                      {.wave = ToneParams::Wave::kSquare,
                       .fundamentalOctave = 2,
                       .cutoffHz = 600,
                       .cutoffEnvHz = 1200,
                       .cutoffDecay = 0.06,
                       .resonance = 0.4,
                       .decaySeconds = 0.2,
                       .sustain = 0.6,
                       .seconds = 1.0},
                      11025));
  list.push_back(Tone("Pro.BasslineO1",
                      {.wave = ToneParams::Wave::kSaw,
                       .fundamentalOctave = 2,
                       .cutoffHz = 700,
                       .cutoffEnvHz = 1500,
                       .cutoffDecay = 0.08,
                       .resonance = 0.3,
                       .decaySeconds = 0.25,
                       .sustain = 0.6,
                       .seconds = 1.0,
                       .subLevel = 0.4},
                      11025));
  list.push_back(
      Kick("Pro.BassDrum", {.startHz = 150, .endHz = 50, .decaySeconds = 0.18, .seed = 62}));
  list.push_back(Tone("Synth1", {.wave = ToneParams::Wave::kPulse,
                                 .cutoffHz = 1500,
                                 .cutoffEnvHz = 4000,
                                 .cutoffDecay = 0.05,
                                 .resonance = 0.2,
                                 .decaySeconds = 0.3,
                                 .sustain = 0.0,
                                 .seconds = 0.5,
                                 .looped = false}));
  list.push_back(Tone("Synth1",
                      {.wave = ToneParams::Wave::kSaw,
                       .fundamentalOctave = 5,
                       .cutoffHz = 2500,
                       .cutoffEnvHz = 4000,
                       .cutoffDecay = 0.04,
                       .resonance = 0.3,
                       .decaySeconds = 0.25,
                       .sustain = 0.0,
                       .seconds = 0.4,
                       .looped = false},
                      44100));
  list.push_back(Tone("Synth1", {.wave = ToneParams::Wave::kTriangle,
                                 .cutoffHz = 4000,
                                 .decaySeconds = 0.5,
                                 .sustain = 0.0,
                                 .seconds = 0.6,
                                 .looped = false}));
  list.push_back(RoomTone("", 1.5, 63));
  list.push_back(Tone("Pro.Bassline",
                      {.wave = ToneParams::Wave::kSine,
                       .fundamentalOctave = 2,
                       .cutoffHz = 2000,
                       .decaySeconds = 0.3,
                       .sustain = 0.8,
                       .seconds = 1.0},
                      11025));
  {
    // A crash with a low boom under it, for the downbeat of a new part.
    SynthSample crash = Metal(
        "Crash.Bass",
        {.decaySeconds = 0.6, .seconds = 1.8, .highPassHz = 3800, .metallic = 0.4, .seed = 64});
    SynthSample boom = Kick("boom", {.startHz = 90,
                                     .endHz = 40,
                                     .decaySeconds = 0.35,
                                     .seconds = 1.0,
                                     .click = 0.0,
                                     .seed = 65});
    // Adding the boom can push the sum past full scale, so levelling comes after the mix. The boom
    // lasts 1.0 second of the crash's 1.8, which leaves the cymbal to ring out alone.
    Mix(crash.data, boom.data, 0.8);
    Normalize(crash.data);
    list.push_back(crash);
  }
  list.push_back(VoiceDrums("Voice.Drums", 0.35, 66));
  list.push_back(Snare("Pro.Druml.2", {.toneHz = 210, .noiseDecay = 0.1, .seed = 67}));
  list.push_back(Metal("Pro.Druml.1", {.decaySeconds = 0.04, .seconds = 0.15, .seed = 68}));
  list.push_back(Voice("Voice", 'a', 4, 2.0, 69));
  list.push_back(Voice("Voice", 'o', 4, 2.0, 70));
  list.push_back(Voice("Voice", 'e', 4, 2.0, 71));
  return list;
}

// Without full, the kick falls on rows 0 and 8 of a bar and there is no snare. With it, the kick
// is on each beat plus row 15, and the snare on rows 4 and 12.
void Beat(PatternPen& pen, bool full) {
  pen.Drums(kChKick, kBassDrum, full ? "X...X...X...X..o" : "X.......X.......", 64, 36);
  pen.Drums(kChHat, kHihat, full ? "x.o.x.o.x.o.x.oo" : "..o...o...o...o.", 30, 18);
  if (full) pen.Drums(kChSnare, kSnare, "....x.......x...", 42, 28);
}

void Choir(PatternPen& pen, const Progression& bars, int volume) {
  pen.Chords({kChVoice1, kChVoice2}, kVoiceA, kKey, bars, 55, volume);
  // The vowel turns from bar to bar.
  for (int row = 16; row < kRows; row += 16) {
    // Chords has already struck a note at the start of the bar; this changes its instrument and
    // leaves pitch and volume alone, so the loop has to follow that call. Over four bars the first
    // voice sings a, o, e, a and the second a, e, e, o.
    pen.At(row, kChVoice1).instrument = row == 16 ? kVoiceO : row == 32 ? kVoiceE : kVoiceA;
    pen.At(row, kChVoice2).instrument = row == 48 ? kVoiceO : kVoiceE;
  }
}

const char* const kLeadA = "x---x---x-x-----x---x---g-------x---x---x-x-----x-x-x-x-g-------";
const char* const kLeadB = "x-x-x-x-x-------g-------x---x---x-x-x-x-x-------g-------........";

PatternGrid Intro() {
  PatternGrid grid;
  PatternPen pen(grid);
  // The same tempo as song.tempo, but needed again here: Chorus(0) raises it to 124 and no later
  // pattern lowers it, so a player that goes back to the start would otherwise keep the faster
  // one.
  pen.Effect(0, kChFx, 'T', 118);
  pen.Note(0, kChFx, kC4, kAir, 40);
  pen.Chords({kChPad}, kDeepSynth, kKey, kVerse, 43, 40);
  pen.Bass(kChPluck, kPluckA, kKey, kVerse, "r..f..o.r..f..t.", 55, 30);
  pen.Drums(kChHat, kHihat, "..o...o...o...o.", 20, 20, kC4, 32);
  return grid;
}

// Variant 0 has the thin beat and a crash on the first row, 1 the full beat and the raw lead, 2
// the other bass, pluck and lead line with the choir on top. Variant 1 is the one place kSynthRaw
// plays and variant 2 the one place kPluckB does; DemoSongsTest fails for an instrument that is
// not played.
PatternGrid Verse(int variant) {
  PatternGrid grid;
  PatternPen pen(grid);
  Beat(pen, variant > 0);
  pen.Chords({kChPad}, kDeepSynth, kKey, kVerse, 43, 34);
  pen.Bass(kChBass, variant == 2 ? kBass1 : kBass2, kKey, kVerse, "r..r..r.r..r.ro.", 31, 44);
  pen.Bass(kChPluck, variant == 2 ? kPluckB : kPluckA, kKey, kVerse, "r..f..o.r..f..t.", 55, 28);
  pen.Melody(kChLead, variant == 1 ? kSynthRaw : kSynthLoop, kKey, kVerse,
             variant == 2 ? kLeadB : kLeadA, 7, 13, 500 + variant, 38);
  if (variant == 0) pen.Note(0, kChFx, kC4, kCrashBass, 40);
  if (variant == 2) Choir(pen, kVerse, 22);
  return grid;
}

// A fill at double speed: two bars played in the time of one, then the break.
PatternGrid Fill() {
  PatternGrid grid;
  PatternPen pen(grid);
  // Three ticks a row instead of six, so 32 rows take about the time of 16.
  pen.Effect(0, kChFx, 'A', 3);
  pen.Drums(kChKick, kBassDrum, "X...X...", 64, 36, kC4, 0, 32);
  pen.Drums(kChSnare, kVoiceDrums, "..x...xx", 40, 40, kC4, 0, 32);
  pen.Drums(kChHat, kHihat, "xoxoxoxo", 30, 18, kC4, 0, 32);
  pen.Bass(kChBass, kBass1, kKey, {6, 6}, "r.r.o.r.f.r.o.r.", 31, 40);
  // The lead falls and rises through the fill.
  pen.Note(0, kChLead, kKey.At(11), kSynthLoop, 36);
  // Fifteen rows down and fifteen rows up by the same amount bring the lead back to the pitch it
  // started on. Changing just one of the two ranges or parameters leaves it off key.
  for (int row = 1; row < 16; ++row) pen.Effect(row, kChLead, 'E', 0x04);
  for (int row = 16; row < 31; ++row) pen.Effect(row, kChLead, 'F', 0x04);
  pen.Effect(31, kChFx, 'C', 0x00);
  // Without this the chorus would run at double speed. It sits on the kick channel because a cell
  // holds one command and the break already has the effects channel. The new speed counts from
  // this row, so the fill lasts 31 x 3 + 6 = 99 ticks.
  pen.Effect(31, kChKick, 'A', 6);
  pen.KeyOff(31, kChLead);
  return grid;
}

PatternGrid Chorus(int variant) {
  PatternGrid grid;
  PatternPen pen(grid);
  Beat(pen, true);
  if (variant == 0) {
    pen.Note(0, kChFx, kC4, kCrashBass, 44);
    // The tempo stays at 124 from the first chorus to the end, also in the verses that return
    // after it.
    pen.Effect(0, kChFx, 'T', 124);
  }
  pen.Bass(kChBass, kSubBass, kKey, kChorus, "r.......r..r.r..", 31, 48);
  Choir(pen, kChorus, 26);
  pen.Bass(kChPluck, kPluckC, kKey, kChorus, "rtfortfortfortfo", 55, 24);
  pen.Melody(kChLead, kSynthLoop, kKey, kChorus, kLeadA, 8, 14, 600 + variant, 40);
  for (int row = 0; row < kRows; ++row) {
    // Tremolo goes on the odd rows. Chords start on rows 0, 16, 32 and 48, so the two do not meet
    // in a cell.
    if (pen.At(row, kChPad).Empty() && row % 2) pen.Effect(row, kChPad, 'R', 0x82);
  }
  pen.Chords({kChPad}, kDeepSynth, kKey, kChorus, 43, 34);
  return grid;
}

PatternGrid Outro() {
  PatternGrid grid;
  PatternPen pen(grid);
  pen.Chords({kChPad}, kDeepSynth, kKey, {0}, 43, 36);
  // This leaves the chord of row 0 to ring on. It has to come before the slides, which also write
  // to rows 16, 32 and 48 and would be wiped there.
  for (int row = 16; row < kRows; row += 16) pen.At(row, kChPad) = Cell{};
  // Thirty-one steps of one take a pad started at 36 down to 5; the key-off on row 63 ends the
  // rest.
  for (int row = 2; row < kRows; row += 2) pen.Effect(row, kChPad, 'D', 0xF1);
  pen.Note(0, kChFx, kC4, kAir, 40);
  Choir(pen, {0, 0, 5, 0}, 20);
  pen.Bass(kChPluck, kPluckA, kKey, {0}, "r..f..o.r..f..t.", 55, 24);
  for (int row = 32; row < kRows; ++row) {
    // Values below kKeyOff are pitches, so the new volume goes on rows where a pluck is struck.
    if (pen.At(row, kChPluck).note < kKeyOff) pen.Volume(row, kChPluck, 56 - row / 2 * 1);
  }
  // Stops the held voices on the last row, so they do not ring on into the start if the song
  // repeats.
  for (int ch : {kChPad, kChVoice1, kChVoice2, kChPluck}) pen.KeyOff(63, ch);
  return grid;
}

}  // namespace

Song ComposeNoGoodForever() {
  Song song;
  song.title = "No good forever";
  song.speed = 6;
  song.tempo = 118;
  song.channels = AlternatingChannels(kChannelCount, 5, 10, {{kChKick, 7}, {kChBass, 8}});
  song.instruments = Instruments();
  // song.orders counts into this list from 0. The first four orders take about 32.5 seconds at 118
  // BPM and the rest about 56 at 124, near 89 together, where DemoSongsTest allows 60 to 150.
  song.patterns = {Intro(), Verse(0), Verse(1), Verse(2), Fill(), Chorus(0), Chorus(1), Outro()};
  song.orders = {0, 1, 2, 3, 5, 6, 2, 3, 4, 5, 6, 7};
  // Counted from 0, hence the minus one. The function below makes the pad again at the length it
  // is given, 66150 samples being the 3.0 seconds of Instruments(). Its other settings and the
  // seed have to match the ones there.
  song.fillerInstrument = kDeepSynth - 1;
  song.renderFiller = [](std::size_t samples) {
    return Pad("DeepSynth", {.voices = 4,
                             .detuneCents = 10,
                             .cutoffHz = 1100,
                             .attackSeconds = 0.4,
                             .seconds = double(samples) / 22050.0,
                             .fundamentalOctave = 3,
                             .seed = 61});
  };
  return song;
}

}  // namespace orvesta::driver::demo_songs
