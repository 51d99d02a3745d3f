/*
 * Writes each tune as tables of chords and notes that ST_TUNE turns into AddNote and AddDrum calls
 * on one shared signal. Times are in seconds, and notes count semitones, so adding or taking 12
 * moves an octave. The layers are simply added one after another, and each tune normalizes last,
 * when the whole mix is there.
 */
#include "tools/soundgen/DemoMusic.h"

#include <array>
#include <vector>

namespace nSoundGen {

namespace {

constexpr int kRate = 44100;
using Chord = std::array<int, 3>;

struct ST_TUNE {
  CSignal signal;
  // Goes up by one with each note or drum, so adding or moving a call changes the seed of all
  // calls after it.
  std::uint32_t seed = 1;

  ST_TUNE(double seconds) : signal(kRate, 2, seconds) {}
  void Note(E_VOICE voice, double start, double duration, int note, float gain, float pan = 0.5f) {
    AddNote(signal, voice, {start, duration, note, gain, pan}, true, seed++);
  }
  void Drum(E_DRUM drum, double start, float gain, float pan = 0.5f) {
    AddDrum(signal, drum, start, gain, pan, true, seed++);
  }
  // Each chord held for barSeconds: a pad of its notes and its root in the bass.
  void Chords(const std::vector<Chord>& chords, double barSeconds, float padGain) {
    for (std::size_t i = 0; i < chords.size(); ++i) {
      const double at = i * barSeconds;
      // The three notes sit at pan 0.3, 0.5 and 0.7, and stop 0.1 s before the next chord starts.
      for (int k = 0; k < 3; ++k) Note(E_VOICE_PAD, at, barSeconds - 0.1, chords[i][k], padGain, 0.3f + 0.2f * k);
    }
  }
  // Plucked chord notes an octave up, step seconds apart, alternating sides.
  void Arpeggio(const std::vector<Chord>& chords, double barSeconds, double step, float gain) {
    // Goes up and back down the chord: root, middle, top, middle.
    static constexpr int kOrder[] = {0, 1, 2, 1};
    // Rounded, not cut off, so a quotient just under a whole number does not lose a step: 2.0 /
    // 0.25 gives 8 steps, twice through kOrder.
    const int steps = int(barSeconds / step + 0.5);
    for (std::size_t i = 0; i < chords.size(); ++i)
      for (int s = 0; s < steps; ++s)
        Note(E_VOICE_PLUCK, i * barSeconds + s * step, step * 0.9, chords[i][kOrder[s % 4]] + 12, gain,
             s % 2 == 0 ? 0.35f : 0.65f);
  }
  void Melody(E_VOICE voice, const std::vector<ST_NOTE>& notes) {
    for (const ST_NOTE& n : notes) Note(voice, n.start, n.duration, n.note, n.gain, n.pan);
  }
};

}  // namespace

CSignal MakeMenuMusic() {
  ST_TUNE tune(8.0);
  // Four chords of 2 s each fill the 8 s exactly; a change to either number must keep them in
  // step.
  const std::vector<Chord> chords = {{50, 53, 57}, {46, 50, 53}, {53, 57, 60}, {48, 52, 55}};  // Dm Bb F C
  tune.Chords(chords, 2.0, 0.12f);
  tune.Arpeggio(chords, 2.0, 0.25, 0.22f);
  // The root an octave down: 50 - 12 = 38 under the first chord.
  for (std::size_t i = 0; i < chords.size(); ++i) tune.Note(E_VOICE_BASS, i * 2.0, 1.8, chords[i][0] - 12, 0.3f);
  tune.Melody(E_VOICE_FLUTE, {{0.0, 1.4, 69, 0.22f, 0.5f}, {1.5, 0.45, 67, 0.22f, 0.5f}, {2.0, 0.9, 65, 0.22f, 0.5f},
                               {3.0, 0.9, 62, 0.22f, 0.5f}, {4.0, 1.4, 65, 0.22f, 0.5f}, {5.5, 0.45, 67, 0.22f, 0.5f},
                               {6.0, 1.8, 64, 0.22f, 0.5f}});
  tune.signal.Normalize(0.7f);
  return tune.signal;
}

CSignal MakeWorldMusic() {
  ST_TUNE tune(8.0);
  const std::vector<Chord> chords = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};  // C Am F G
  tune.Chords(chords, 2.0, 0.06f);
  tune.Arpeggio(chords, 2.0, 0.25, 0.2f);
  // Four bass notes a bar, root and top chord note in turn: 36, 43, 36, 43 for the first chord.
  for (std::size_t i = 0; i < chords.size(); ++i)
    for (int beat = 0; beat < 4; ++beat)
      tune.Note(E_VOICE_BASS, i * 2.0 + beat * 0.5, 0.4, chords[i][beat % 2 == 0 ? 0 : 2] - 12, 0.3f);
  // Shifted by 0.25 s, so the hats fall halfway between the bass notes, the last at 7.75 s.
  for (int eighth = 0; eighth < 16; ++eighth) tune.Drum(E_DRUM_HAT, eighth * 0.5 + 0.25, 0.15f, 0.6f);
  // Rows are start, duration and note; the note is held as a double and cast back when played.
  const double melody[][3] = {{0.0, 0.45, 76}, {0.5, 0.45, 74}, {1.0, 0.45, 72}, {1.5, 0.45, 74},
                              {2.0, 0.45, 76}, {2.5, 0.45, 76}, {3.0, 0.9, 76},  {4.0, 0.45, 77},
                              {4.5, 0.45, 76}, {5.0, 0.45, 74}, {5.5, 0.45, 72}, {6.0, 0.9, 74},
                              {7.0, 0.9, 67}};
  for (const auto& m : melody) tune.Note(E_VOICE_FLUTE, m[0], m[1], int(m[2]), 0.2f, 0.45f);
  tune.signal.Normalize(0.7f);
  return tune.signal;
}

CSignal MakeBattleMusic() {
  constexpr double kBeat = 0.375;  // 160 beats a minute; four bars of four beats: 6 s
  ST_TUNE tune(16 * kBeat);
  const std::vector<Chord> chords = {{52, 55, 59}, {48, 52, 55}, {50, 54, 57}, {52, 55, 59}};  // Em C D Em
  for (int bar = 0; bar < 4; ++bar) {
    const double at = bar * 4 * kBeat;
    tune.Drum(E_DRUM_KICK, at, 0.9f);
    tune.Drum(E_DRUM_KICK, at + 2 * kBeat, 0.9f);
    // A softer kick half a beat before the next bar leads into it.
    tune.Drum(E_DRUM_KICK, at + 3.5 * kBeat, 0.6f);
    tune.Drum(E_DRUM_SNARE, at + kBeat, 0.6f, 0.45f);
    tune.Drum(E_DRUM_SNARE, at + 3 * kBeat, 0.6f, 0.45f);
    for (int eighth = 0; eighth < 8; ++eighth) tune.Drum(E_DRUM_HAT, at + eighth * kBeat / 2, 0.2f, 0.65f);
    // Eighths are 0.1875 s apart; each is 0.02 s shorter, so repeated notes stay separate.
    for (int eighth = 0; eighth < 8; ++eighth)
      tune.Note(E_VOICE_BASS, at + eighth * kBeat / 2, kBeat / 2 - 0.02, chords[bar][0] - 12, 0.28f);
    // Two short chord stabs a bar, on the first beat and 2.5 beats (0.9375 s) later.
    for (int k = 0; k < 3; ++k) {
      tune.Note(E_VOICE_BRASS, at, 0.3, chords[bar][k] + 12, 0.12f, 0.3f + 0.2f * k);
      tune.Note(E_VOICE_BRASS, at + 2.5 * kBeat, 0.2, chords[bar][k] + 12, 0.1f, 0.3f + 0.2f * k);
    }
  }
  // Two toms in the last beat, at 5.625 s and 5.8125 s, one to each side, lead back to the start.
  tune.Drum(E_DRUM_TOM, 15 * kBeat, 0.5f, 0.3f);
  tune.Drum(E_DRUM_TOM, 15.5 * kBeat, 0.5f, 0.7f);
  // One note a beat, four to a bar, all taken from that bar's chord; a change to the chords needs
  // a matching change here.
  const int line[] = {64, 67, 71, 67, 67, 64, 60, 64, 66, 69, 74, 69, 71, 67, 64, 59};
  for (int i = 0; i < 16; ++i) tune.Note(E_VOICE_BRASS, i * kBeat, kBeat * 0.8, line[i], 0.14f, 0.5f);
  tune.signal.Normalize(0.7f);
  return tune.signal;
}

}  // namespace nSoundGen
