#pragma once
// The small synthesizer the demo sounds are made with: a float signal (mono or stereo) that
// notes and noises are mixed into, a handful of voices and drums, filters and envelopes.
// Everything is deterministic: noise comes from a seeded generator of our own, so the same
// build writes the same files.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nSoundGen {

// A seeded noise generator (values in -1..1).
class CNoise {
 public:
  explicit CNoise(std::uint32_t seed) : m_nState(seed * 2654435761u + 12345u) {}
  float Next();

 private:
  std::uint32_t m_nState;
};

// A one-pole low-pass filter.
class CLowPass {
 public:
  CLowPass(float cutoffHz, int rate) { SetCutoff(cutoffHz, rate); }
  void SetCutoff(float cutoffHz, int rate);
  float Run(float x) { return m_fState += m_fAlpha * (x - m_fState); }

 private:
  float m_fAlpha = 1.0f;
  float m_fState = 0.0f;
};

// Interleaved float samples. Loopable signals add with wrap set: what runs past the end
// continues at the start, so the last sample leads into the first without a break.
class CSignal {
 public:
  CSignal(int rate, int channels, double seconds);

  int Rate() const { return m_nRate; }
  int Channels() const { return m_nChannels; }
  std::size_t Frames() const { return m_nFrames; }
  double Seconds() const { return double(m_nFrames) / m_nRate; }

  // Adds a mono value at a frame, placed by pan (0 left, 0.5 centre, 1 right) on stereo.
  void Add(std::size_t frame, float value, float pan = 0.5f, bool wrap = false);
  void AddStereo(std::size_t frame, float left, float right, bool wrap = false);
  float Get(std::size_t frame, int channel) const { return m_Samples[frame * m_nChannels + channel]; }

  // Scales so that the loudest sample reaches peak (0..1).
  void Normalize(float peak);
  // Short fades at both ends of a one-shot sound, so it starts and stops without a click.
  void FadeEnds(double inSeconds, double outSeconds);
  // Folds the last fadeSeconds back over the start with a cross-fade and drops them: the
  // signal then loops seamlessly (made with fadeSeconds more than the loop length).
  void FoldLoop(double fadeSeconds);
  // 16-bit samples, interleaved.
  std::vector<std::int16_t> ToPcm16() const;

 private:
  int m_nRate;
  int m_nChannels;
  std::size_t m_nFrames;
  std::vector<float> m_Samples;
};

// Frequency of a note number (69 = A 440 Hz, 12 steps an octave).
float NoteHz(int note);

enum E_VOICE {
  E_VOICE_PLUCK,  // plucked string (Karplus-Strong)
  E_VOICE_PAD,    // soft detuned sines, slow attack
  E_VOICE_FLUTE,  // sine with breath and vibrato
  E_VOICE_BASS,   // round low tone
  E_VOICE_BELL,   // inharmonic partials, long decay
  E_VOICE_BRASS,  // bright tone through a closing filter
};

struct ST_NOTE {
  double start;     // seconds
  double duration;  // seconds the note is held (tails ring on)
  int note;
  float gain;
  float pan;
};

void AddNote(CSignal& signal, E_VOICE voice, const ST_NOTE& note, bool wrap, std::uint32_t seed);

enum E_DRUM { E_DRUM_KICK, E_DRUM_SNARE, E_DRUM_HAT, E_DRUM_TOM };
void AddDrum(CSignal& signal, E_DRUM drum, double start, float gain, float pan, bool wrap, std::uint32_t seed);

}  // namespace nSoundGen
