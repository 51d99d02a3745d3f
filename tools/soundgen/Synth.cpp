/*
 * Mixes synthesized notes and drum hits into a float buffer and finishes it as 16-bit samples.
 * AddNote and AddDrum compute one mono value per frame, shape it with an envelope and hand it to
 * CSignal::Add, which pans it and sums it into the samples through AddStereo. Sums may pass 1
 * while mixing, so Normalize belongs after the last note, and ToPcm16 clamps what is still too
 * loud. A loop comes either from the wrap flag, which carries tails round to the start as they are
 * added, or from FoldLoop, which shortens a finished signal.
 */
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace nSoundGen {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

// The state relies on unsigned arithmetic wrapping at 2^32. The low 8 bits, the least random ones
// in such a generator, are dropped; the other 24 give 0..16777215, which maps to -1 up to just
// under 1.
float CNoise::Next() {
  m_nState = m_nState * 1664525u + 1013904223u;
  return float(m_nState >> 8) / float(1u << 23) - 1.0f;
}

// m_fAlpha is the share of the gap to the input that Run closes per sample: 3500 Hz at a rate of
// 44100 gives 1 - exp(-0.499), about 0.39. The 1 Hz floor keeps it above 0, where the filter would
// stop following its input.
void CLowPass::SetCutoff(float cutoffHz, int rate) {
  m_fAlpha = float(1.0 - std::exp(-kTwoPi * std::max(1.0f, cutoffHz) / rate));
}

// Adding 0.5 rounds to the nearest frame. m_nFrames has to stay declared before m_Samples, whose
// size is computed from it.
CSignal::CSignal(int rate, int channels, double seconds)
    : m_nRate(rate), m_nChannels(channels), m_nFrames(std::size_t(seconds * rate + 0.5)),
      m_Samples(m_nFrames * std::size_t(channels), 0.0f) {}

void CSignal::Add(std::size_t frame, float value, float pan, bool wrap) {
  if (m_nChannels == 1) {
    AddStereo(frame, value, value, wrap);
    return;
  }
  // Constant power, with the centre at full level in both channels.
  const double angle = std::clamp(pan, 0.0f, 1.0f) * kTwoPi / 4.0;
  // Pan 0.5 gives an angle of 45 degrees, where cosine times the root of 2 is 1 on both sides; pan
  // 0 gives 1.414 on the left and 0 on the right.
  AddStereo(frame, float(value * std::cos(angle) * std::sqrt(2.0)), float(value * std::sin(angle) * std::sqrt(2.0)),
            wrap);
}

void CSignal::AddStereo(std::size_t frame, float left, float right, bool wrap) {
  // An empty signal has no frame to add to, and the modulo below would divide by zero.
  if (m_nFrames == 0) return;
  if (frame >= m_nFrames) {
    if (!wrap) return;
    // A modulo, not one subtraction, because a tail can be longer than the whole loop: with 1000
    // frames, frame 2300 lands on 300.
    frame %= m_nFrames;
  }
  if (m_nChannels == 1) {
    // Halving the sum restores the level of a mono value, which Add passes in twice.
    m_Samples[frame] += 0.5f * (left + right);
  } else {
    m_Samples[frame * 2] += left;
    m_Samples[frame * 2 + 1] += right;
  }
}

void CSignal::Normalize(float peak) {
  float loudest = 0.0f;
  for (float s : m_Samples) loudest = std::max(loudest, std::fabs(s));
  // Silence stays as it is; scaling it would divide by zero.
  if (loudest <= 0.0f) return;
  for (float& s : m_Samples) s *= peak / loudest;
}

void CSignal::FadeEnds(double inSeconds, double outSeconds) {
  const std::size_t in = std::min(m_nFrames, std::size_t(inSeconds * m_nRate));
  const std::size_t out = std::min(m_nFrames, std::size_t(outSeconds * m_nRate));
  // The first frame is multiplied by 0, and so is the last one in the loop below. Where the two
  // fades overlap in a short sound, both factors apply.
  for (std::size_t i = 0; i < in; ++i)
    for (int c = 0; c < m_nChannels; ++c) m_Samples[i * m_nChannels + c] *= float(i) / float(in);
  for (std::size_t i = 0; i < out; ++i)
    for (int c = 0; c < m_nChannels; ++c) m_Samples[(m_nFrames - 1 - i) * m_nChannels + c] *= float(i) / float(out);
}

// With 100 frames and a fade of 20, 80 remain: new frame 0 is old frame 80, the natural successor
// of the last kept frame 79, and frame 10 is half old 10 and half old 90. The fade is capped at
// half the signal so that head and tail never overlap.
void CSignal::FoldLoop(double fadeSeconds) {
  const std::size_t fade = std::min(m_nFrames / 2, std::size_t(fadeSeconds * m_nRate));
  const std::size_t length = m_nFrames - fade;
  for (std::size_t i = 0; i < fade; ++i) {
    const float w = float(i) / float(fade);
    for (int c = 0; c < m_nChannels; ++c) {
      float& head = m_Samples[i * m_nChannels + c];
      head = head * w + m_Samples[(length + i) * m_nChannels + c] * (1.0f - w);
    }
  }
  m_nFrames = length;
  m_Samples.resize(length * m_nChannels);
}

std::vector<std::int16_t> CSignal::ToPcm16() const {
  std::vector<std::int16_t> pcm(m_Samples.size());
  // Scaling by 32767 on both sides keeps the range symmetric: -1 becomes -32767, and +1 still fits
  // 16 bits.
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = std::int16_t(std::lround(std::clamp(m_Samples[i], -1.0f, 1.0f) * 32767.0f));
  return pcm;
}

float NoteHz(int note) { return float(440.0 * std::pow(2.0, (note - 69) / 12.0)); }

void AddNote(CSignal& signal, E_VOICE voice, const ST_NOTE& note, bool wrap, std::uint32_t seed) {
  const int rate = signal.Rate();
  const double hz = NoteHz(note.note);
  const std::size_t first = std::size_t(note.start * rate);
  CNoise noise(seed);
  switch (voice) {
    case E_VOICE_PLUCK: {
      // A delay line of one period filled with noise, averaged as it circulates.
      std::vector<float> line(std::max<std::size_t>(2, std::size_t(rate / hz)));
      for (float& s : line) s = noise.Next();
      const std::size_t length = std::size_t((note.duration + 1.0) * rate);
      for (std::size_t i = 0; i < length; ++i) {
        const std::size_t k = i % line.size();
        const float out = line[k];
        // The two weights add up to 0.996, so the string loses a little level on each pass, and
        // averaging neighbours dulls the high partials first. At a rate of 44100, note 69
        // circulates in 100 entries.
        line[k] = 0.498f * (out + line[(k + 1) % line.size()]);
        // After the held time the string is damped with a 0.05 s time constant, well inside the
        // extra second rendered above.
        const float release = i < note.duration * rate ? 1.0f : float(std::exp(-(i - note.duration * rate) / (0.05 * rate)));
        signal.Add(first + i, out * note.gain * release, note.pan, wrap);
      }
      break;
    }
    case E_VOICE_PAD:
    case E_VOICE_FLUTE:
    case E_VOICE_BASS: {
      const double attack = voice == E_VOICE_PAD ? 0.5 : voice == E_VOICE_FLUTE ? 0.06 : 0.01;
      const double release = voice == E_VOICE_PAD ? 0.8 : voice == E_VOICE_FLUTE ? 0.15 : 0.1;
      // The tail runs for four release times, where the envelope is down to about 0.018. A pad
      // held for 2 s therefore renders 5.2 s.
      const std::size_t length = std::size_t((note.duration + release * 4) * rate);
      CLowPass breath(2500.0f, rate);
      for (std::size_t i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        double env = std::min(1.0, t / attack);
        if (t > note.duration) env *= std::exp(-(t - note.duration) / release);
        double v = 0.0;
        if (voice == E_VOICE_PAD) {
          // Three slightly mistuned sines drift against each other and beat; dividing by 3 keeps
          // their sum within -1..1.
          for (double detune : {-0.004, 0.0, 0.005}) v += std::sin(kTwoPi * hz * (1.0 + detune) * t) / 3.0;
          v += 0.15 * std::sin(kTwoPi * hz * 2.0 * t);
        } else if (voice == E_VOICE_FLUTE) {
          const double vibrato = 1.0 + 0.004 * std::sin(kTwoPi * 5.0 * t) * std::min(1.0, t / 0.3);
          v = std::sin(kTwoPi * hz * vibrato * t) + 0.2 * std::sin(kTwoPi * 2.0 * hz * vibrato * t) +
              0.08 * breath.Run(noise.Next());
        } else {
          v = std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 2.0 * hz * t) * std::exp(-t / 0.15);
        }
        signal.Add(first + i, float(v * env * note.gain), note.pan, wrap);
      }
      break;
    }
    case E_VOICE_BELL: {
      // Each row is a frequency ratio to the note, a level and a decay time in seconds, so the
      // higher partials die away sooner.
      const double partials[][3] = {{1.0, 1.0, 1.6}, {2.76, 0.5, 0.7}, {5.4, 0.25, 0.35}, {8.93, 0.12, 0.2}};
      // A bell rings for a fixed 2 seconds; note.duration is not used.
      const std::size_t length = std::size_t(2.0 * rate);
      for (std::size_t i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        double v = 0.0;
        for (const auto& p : partials) v += p[1] * std::sin(kTwoPi * hz * p[0] * t) * std::exp(-t / p[2]);
        signal.Add(first + i, float(v * std::min(1.0, t / 0.003) * note.gain), note.pan, wrap);
      }
      break;
    }
    case E_VOICE_BRASS: {
      const std::size_t length = std::size_t((note.duration + 0.3) * rate);
      CLowPass filter(3000.0f, rate);
      for (std::size_t i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        double env = std::min(1.0, t / 0.03);
        if (t > note.duration) env *= std::exp(-(t - note.duration) / 0.08);
        // The cutoff is set anew for each sample, so the tone opens with the attack and then
        // darkens: at 0.4 s into a held note it is 400 + 3000 * 0.368, about 1500 Hz. SetCutoff
        // leaves the filter's state alone, so the output continues smoothly.
        filter.SetCutoff(float(400.0 + 3000.0 * env * std::exp(-t / 0.4)), rate);
        const double phase = std::fmod(hz * t, 1.0);
        signal.Add(first + i, float(filter.Run(float(2.0 * phase - 1.0)) * env * note.gain), note.pan, wrap);
      }
      break;
    }
  }
}

void AddDrum(CSignal& signal, E_DRUM drum, double start, float gain, float pan, bool wrap, std::uint32_t seed) {
  const int rate = signal.Rate();
  const std::size_t first = std::size_t(start * rate);
  CNoise noise(seed);
  CLowPass body(drum == E_DRUM_HAT ? 12000.0f : 3500.0f, rate);
  CLowPass low(6000.0f, rate);
  const double length = drum == E_DRUM_KICK ? 0.35 : drum == E_DRUM_SNARE ? 0.25 : drum == E_DRUM_TOM ? 0.4 : 0.06;
  double phase = 0.0;
  for (std::size_t i = 0; i < std::size_t(length * rate); ++i) {
    const double t = double(i) / rate;
    double v = 0.0;
    if (drum == E_DRUM_KICK || drum == E_DRUM_TOM) {
      const double from = drum == E_DRUM_KICK ? 120.0 : 220.0, to = drum == E_DRUM_KICK ? 45.0 : 110.0;
      // The pitch falls during the hit, so the phase is summed step by step in cycles. A kick
      // starts at 120 Hz and after 0.04 s is at 45 + 75 * 0.368, about 73 Hz.
      phase += (to + (from - to) * std::exp(-t / 0.04)) / rate;
      v = std::sin(kTwoPi * phase) * std::exp(-t / (drum == E_DRUM_KICK ? 0.12 : 0.15));
    } else if (drum == E_DRUM_SNARE) {
      v = 0.7 * body.Run(noise.Next()) * std::exp(-t / 0.07) + 0.4 * std::sin(kTwoPi * 190.0 * t) * std::exp(-t / 0.05);
    } else {
      const float n = noise.Next();
      v = (n - low.Run(n)) * std::exp(-t / 0.015);  // high-passed: what the low-pass leaves out
    }
    signal.Add(first + i, float(v * gain), pan, wrap);
  }
}

}  // namespace nSoundGen
