/*
 * Computes the demo sound effects from sines, filtered noise and synthesized notes, and lists them
 * in a table of file name, kind, generator and variant. Each generator takes the variant number
 * and returns a finished signal, so one function can serve several rows. Most of them mix sample
 * by sample, then fade or fold the ends, and normalize last, so that the level is set on the final
 * shape. Noise seeds are fixed numbers, mostly offset by the variant, and no state is kept between
 * calls.
 */
#include "tools/soundgen/DemoSounds.h"

#include <algorithm>
#include <cmath>

#include "tools/soundgen/DemoMusic.h"

namespace nSoundGen {

namespace {

// Phases below are counted in whole cycles and turned into radians only inside the sine.
constexpr double kTwoPi = 6.283185307179586;
constexpr int kRate = 22050;

// The time is not a length but how long the level takes to fall to about 0.37; after five times as
// long under 1% is left.
double Decay(double t, double seconds) { return std::exp(-t / seconds); }

// A short sine blip sweeping from one pitch to another (bubbles, chirps).
void AddSweep(CSignal& s, double start, double length, double fromHz, double toHz, float gain, float pan = 0.5f) {
  // The phase is summed sample by sample because the pitch changes; multiplying the current pitch
  // by the time would bend the sweep. Halfway from 3000 to 4500 Hz at 22050 samples a second, a
  // step adds 3750 / 22050 = 0.17 cycles. The half-sine envelope is zero at the start and falls
  // back towards zero at the end, so a sweep needs no fade of its own.
  double phase = 0.0;
  const std::size_t first = std::size_t(start * s.Rate());
  for (std::size_t i = 0; i < std::size_t(length * s.Rate()); ++i) {
    const double x = double(i) / (length * s.Rate());
    phase += (fromHz + (toHz - fromHz) * x) / s.Rate();
    s.Add(first + i, float(std::sin(kTwoPi * phase) * std::sin(M_PI * x) * gain), pan);
  }
}

// Any variant other than 0 and 1 gives the battle tune.
CSignal Music(int variant) {
  return variant == 0 ? MakeMenuMusic() : variant == 1 ? MakeWorldMusic() : MakeBattleMusic();
}

// Wind: low-passed noise whose colour and strength drift in slow gusts, each side its own.
CSignal Wind(int) {
  CSignal s(kRate, 2, 4.5);
  // Two seeds, so the two sides do not carry the same noise.
  CNoise left(11), right(12);
  CLowPass lowLeft(500.0f, kRate), lowRight(500.0f, kRate), bodyLeft(150.0f, kRate), bodyRight(150.0f, kRate);
  for (std::size_t i = 0; i < s.Frames(); ++i) {
    const double t = double(i) / kRate;
    // Stays between 0.2 and 1.0, as the two sines add at most 0.4 either way. The left cutoff then
    // moves between 420 and 900 Hz, while the right one moves the opposite way between 720 and 960
    // Hz.
    const double gust = 0.6 + 0.25 * std::sin(kTwoPi * 0.25 * t) + 0.15 * std::sin(kTwoPi * 0.55 * t + 1.0);
    lowLeft.SetCutoff(float(300.0 + 600.0 * gust), kRate);
    lowRight.SetCutoff(float(300.0 + 600.0 * (1.2 - gust * 0.5)), kRate);
    const float l = lowLeft.Run(left.Next()), r = lowRight.Run(right.Next());
    // Taking away half of what lies below about 150 Hz thins the rumble.
    s.AddStereo(i, float((l - 0.5f * bodyLeft.Run(l)) * gust), float((r - 0.5f * bodyRight.Run(r)) * gust));
  }
  s.FoldLoop(0.5);
  s.Normalize(0.5f);
  return s;
}

// Water: a murmur of low-passed noise in slow waves, with bubbles here and there.
CSignal Water(int) {
  CSignal s(kRate, 2, 4.5);
  // Bubbles draw from their own generator, so the length of the murmur does not shift where they
  // fall.
  CNoise noise(21), when(22);
  CLowPass lowLeft(1000.0f, kRate), lowRight(1000.0f, kRate);
  for (std::size_t i = 0; i < s.Frames(); ++i) {
    const double t = double(i) / kRate;
    // Runs between 0 and 1; the right side uses 1.2 - 0.4 * wave, so it swells as the left one
    // sinks and never goes silent.
    const double wave = 0.5 + 0.3 * std::sin(kTwoPi * 0.5 * t) + 0.2 * std::sin(kTwoPi * 0.8 * t + 2.0);
    s.AddStereo(i, float(lowLeft.Run(noise.Next()) * wave), float(lowRight.Run(noise.Next()) * (1.2 - 0.4 * wave)));
  }
  for (int b = 0; b < 24; ++b) {
    // Maps a draw from -1..1 to 0..1, then to a start that leaves 0.1 s at the end, room for the
    // 0.03 s bubble. Pitches start between 500 and 1300 Hz. Each bubble takes three draws in a
    // fixed order, so an extra draw would change all later ones.
    const double at = (when.Next() + 1.0) * 0.5 * (s.Seconds() - 0.1);
    const double hz = 500.0 + 400.0 * (when.Next() + 1.0);
    AddSweep(s, at, 0.03, hz, hz * 1.6, 0.08f, float(0.5 + 0.4 * when.Next()));
  }
  s.FoldLoop(0.5);
  s.Normalize(0.5f);
  return s;
}

// Three chirps with short gaps, one rising and two falling; the last ends at 0.38 s, inside the
// 0.4 s signal.
CSignal Bird(int) {
  CSignal s(kRate, 1, 0.4);
  AddSweep(s, 0.0, 0.12, 3000.0, 4500.0, 1.0f);
  AddSweep(s, 0.16, 0.06, 4600.0, 4000.0, 0.7f);
  AddSweep(s, 0.24, 0.14, 4300.0, 3100.0, 0.9f);
  s.Normalize(0.8f);
  return s;
}

// A footstep: a soft low thump and the scrape of the ground.
CSignal Step(int variant) {
  CSignal s(kRate, 1, 0.12);
  CNoise noise(100 + variant);
  CLowPass ground(1200.0f + 250.0f * variant, kRate);
  // Each variant is 8% higher and has a brighter scrape: variant 3 runs at 1.24 times the pitch
  // with a 1950 Hz cutoff.
  const double pitch = 1.0 + 0.08 * variant;
  double phase = 0.0;
  for (std::size_t i = 0; i < s.Frames(); ++i) {
    const double t = double(i) / kRate;
    // The thump drops from 100 Hz towards 50 Hz, before the variant's factor; after 0.02 s it is
    // near 68 Hz.
    phase += pitch * (50.0 + 50.0 * Decay(t, 0.02)) / kRate;
    s.Add(i, float(std::sin(kTwoPi * phase) * Decay(t, 0.03) + 0.6 * ground.Run(noise.Next()) * Decay(t, 0.02)));
  }
  s.FadeEnds(0.001, 0.01);
  s.Normalize(0.9f);
  return s;
}

// A step in water: a splash of noise and a few bubbles; deeper water is longer and lower.
CSignal WaterStep(int variant) {
  // The variant holds two things: 10 and up means deep, and the last digit is the take. 12 is deep
  // take 2, while its noise seed, 212, still differs from the 202 of shallow take 2.
  const bool deep = variant >= 10;
  const int v = variant % 10;
  CSignal s(kRate, 1, deep ? 0.2 : 0.15);
  CNoise noise(200 + variant);
  CLowPass top(deep ? 1500.0f : 3000.0f, kRate), bottom(deep ? 200.0f : 400.0f, kRate);
  for (std::size_t i = 0; i < s.Frames(); ++i) {
    const double t = double(i) / kRate;
    const float n = top.Run(noise.Next());
    // The difference of the two filters keeps a middle band, and the 4 ms ramp softens the start
    // of the splash.
    s.Add(i, float((n - bottom.Run(n)) * std::min(1.0, t / 0.004) * Decay(t, deep ? 0.07 : 0.04)));
  }
  // Deep take 2 gives 350 * 1.2 = 420 Hz, so its first bubble rises to 714 Hz.
  const double hz = (deep ? 350.0 : 700.0) * (1.0 + 0.1 * v);
  AddSweep(s, 0.02, 0.03, hz, hz * 1.7, 0.25f);
  AddSweep(s, deep ? 0.09 : 0.06, 0.025, hz * 1.3, hz * 2.0, 0.18f);
  s.FadeEnds(0.001, 0.02);
  s.Normalize(0.9f);
  return s;
}

// A weapon swing: noise through a filter that opens and closes as the blade passes.
CSignal Swing(int variant) {
  CSignal s(kRate, 1, 0.25);
  CNoise noise(300 + variant);
  CLowPass filter(500.0f, kRate), body(250.0f, kRate);
  for (std::size_t i = 0; i < s.Frames(); ++i) {
    const double x = double(i) / s.Frames();
    // Rises from 0 to 1 and back, and drives both the cutoff (500 to 4000 Hz) and the loudness, so
    // the ends are quiet without a fade. The 0.8 power makes variant 1 peak earlier, at about 0.42
    // of the length instead of 0.5.
    const double hump = std::pow(std::sin(M_PI * std::pow(x, variant == 1 ? 0.8 : 1.0)), 2.0);
    filter.SetCutoff(float(500.0 + 3500.0 * hump), kRate);
    const float n = filter.Run(noise.Next());
    s.Add(i, float((n - 0.7f * body.Run(n)) * hump));
  }
  s.Normalize(0.9f);
  return s;
}

// Metal on metal: inharmonic partials ringing out after a sharp click.
CSignal BlowMetal(int variant) {
  CSignal s(kRate, 1, 0.2);
  CNoise noise(400 + variant);
  const double scale = variant == 1 ? 1.12 : 1.0;
  // Rows are pitch in Hz, level and decay time; the higher a partial, the weaker it is and the
  // sooner it dies. Variant 1 scales the pitches only, 520 Hz becoming 582.4 Hz.
  const double partials[][3] = {{520, 1.0, 0.08}, {1240, 0.7, 0.06}, {1810, 0.5, 0.05}, {2650, 0.35, 0.04},
                                {3390, 0.25, 0.03}};
  for (std::size_t i = 0; i < s.Frames(); ++i) {
    const double t = double(i) / kRate;
    double v = noise.Next() * Decay(t, 0.004);
    for (const auto& p : partials) v += p[1] * std::sin(kTwoPi * p[0] * scale * t) * Decay(t, p[2]);
    s.Add(i, float(v));
  }
  // No fade at the start, as it would dull the click.
  s.FadeEnds(0.0, 0.02);
  s.Normalize(0.9f);
  return s;
}

// A hit on flesh or fur: a dull low thud with a muffled slap.
CSignal BlowFlesh(int variant) {
  CSignal s(kRate, 1, 0.2);
  CNoise noise(500 + variant);
  CLowPass slap(variant == 1 ? 1000.0f : 700.0f, kRate);
  double phase = 0.0;
  for (std::size_t i = 0; i < s.Frames(); ++i) {
    const double t = double(i) / kRate;
    // Falls from 120 Hz towards 55 Hz; variant 1 is a tenth lower but has the brighter slap.
    phase += (55.0 + 65.0 * Decay(t, 0.03)) * (variant == 1 ? 0.9 : 1.0) / kRate;
    s.Add(i, float(std::sin(kTwoPi * phase) * Decay(t, 0.05) + 0.8 * slap.Run(noise.Next()) * Decay(t, 0.04)));
  }
  s.FadeEnds(0.001, 0.02);
  s.Normalize(0.9f);
  return s;
}

// A 2 ms burst of noise over a short 1800 Hz tone. The variant is ignored, so both table rows that
// use it hold the same sound.
CSignal Click(int) {
  CSignal s(kRate, 1, 0.04);
  CNoise noise(600);
  for (std::size_t i = 0; i < s.Frames(); ++i) {
    const double t = double(i) / kRate;
    s.Add(i, float(0.5 * noise.Next() * Decay(t, 0.002) + std::sin(kTwoPi * 1800.0 * t) * Decay(t, 0.008)));
  }
  s.FadeEnds(0.0, 0.005);
  s.Normalize(0.6f);
  return s;
}

// A single sweep as long as the signal, normalized well below the click's level.
CSignal Hover(int) {
  CSignal s(kRate, 1, 0.06);
  AddSweep(s, 0.0, 0.06, 1100.0, 1300.0, 1.0f);
  s.Normalize(0.35f);
  return s;
}

// Brass calls: the battle's opening call and the level-up fanfare.
CSignal Call(int variant) {
  CSignal s(kRate, 2, 1.3);
  if (variant == 0) {
    // Two notes rising from 67 to 72, with a tom under the second; they end at 1.0 s, leaving 0.3
    // s to ring out.
    AddNote(s, E_VOICE_BRASS, {0.0, 0.3, 67, 0.5f, 0.45f}, false, 1);
    AddNote(s, E_VOICE_BRASS, {0.4, 0.6, 72, 0.5f, 0.55f}, false, 2);
    AddDrum(s, E_DRUM_TOM, 0.4, 0.6f, 0.5f, false, 3);
  } else {
    // Three short notes and a long one, 0.15 s apart. The bell enters with the last, at 0.45 s, an
    // octave above it.
    const int line[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i)
      AddNote(s, E_VOICE_BRASS, {i * 0.15, i == 3 ? 0.6 : 0.12, line[i], 0.5f, 0.35f + 0.1f * i}, false, 10 + i);
    AddNote(s, E_VOICE_BELL, {0.45, 0.5, 84, 0.3f, 0.6f}, false, 20);
  }
  s.FadeEnds(0.002, 0.1);
  s.Normalize(0.8f);
  return s;
}

// Magic: a shimmering rise for a teleport, a rising bell arpeggio for a resurrection.
CSignal Magic(int variant) {
  CSignal s(kRate, 1, variant == 0 ? 0.8 : 1.2);
  if (variant == 0) {
    for (int voice = 0; voice < 4; ++voice) {
      double phase = 0.0;
      for (std::size_t i = 0; i < s.Frames(); ++i) {
        const double x = double(i) / s.Frames();
        // The pitch grows by equal ratios, from 300 to 1800 Hz, passing about 735 Hz halfway. Each
        // voice is 1% sharper than the one before for the shimmer, and voices 1 and 3 are doubled,
        // an octave up. The factor 0.25 keeps the sum of the four within 1.
        phase += 300.0 * std::pow(6.0, x) * (1.0 + 0.01 * voice) * (1 + voice % 2) / kRate;
        s.Add(i, float(std::sin(kTwoPi * phase) * std::sin(M_PI * x) * 0.25));
      }
    }
  } else {
    // Notes last 0.5 s but start 0.15 s apart, so they overlap; the last ends at 0.95 s of 1.2 s.
    const int line[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) AddNote(s, E_VOICE_BELL, {i * 0.15, 0.5, line[i], 0.4f, 0.5f}, false, 30 + i);
  }
  s.FadeEnds(0.005, 0.1);
  s.Normalize(0.8f);
  return s;
}

// Fire: a roaring whoosh of noise that swells and dies, with crackles over it.
CSignal Fire(int variant) {
  CSignal s(kRate, 1, 0.9);
  CNoise noise(700 + variant);
  // A generator of its own, so crackles do not disturb the roar's noise.
  CNoise crackle(710 + variant);
  CLowPass roar(900.0f, kRate);
  for (std::size_t i = 0; i < s.Frames(); ++i) {
    const double t = double(i) / kRate;
    // The decay pulls the peak of the swell forward from the middle to about 0.3 s.
    const double swell = std::sin(M_PI * std::min(1.0, t / 0.9)) * Decay(t, 0.5);
    double sample = roar.Run(noise.Next()) * swell;
    // Only a draw above 0.995 makes a crackle; a second draw then sets its size and sign. It is
    // not scaled by the swell, so crackles stay audible as the roar dies.
    if (crackle.Next() > 0.995f) sample += 0.6 * crackle.Next();
    s.Add(i, float(sample));
  }
  s.FadeEnds(0.01, 0.1);
  s.Normalize(0.85f);
  return s;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The last column means what its generator makes of it: for WaterStep, 0 to 3 are
// shallow and 10 to 13 deep.
const std::vector<ST_DEMO_SOUND>& DemoSounds() {
  static const std::vector<ST_DEMO_SOUND> sounds = {
      {"MusicMenu.wav", E_SOUND_MUSIC, Music, 0},
      {"MusicWorld.wav", E_SOUND_MUSIC, Music, 1},
      {"MusicBattle.wav", E_SOUND_MUSIC, Music, 2},
      {"AmbientWind.wav", E_SOUND_LOOP, Wind, 0},
      {"AmbientWater.wav", E_SOUND_LOOP, Water, 0},
      {"BirdChirp.wav", E_SOUND_ONESHOT, Bird, 0},
      {"Step_land1.wav", E_SOUND_3D, Step, 0},
      {"Step_land2.wav", E_SOUND_3D, Step, 1},
      {"Step_land3.wav", E_SOUND_3D, Step, 2},
      {"Step_land4.wav", E_SOUND_3D, Step, 3},
      {"Water_step1_1.wav", E_SOUND_3D, WaterStep, 0},
      {"Water_step1_2.wav", E_SOUND_3D, WaterStep, 1},
      {"Water_step1_3.wav", E_SOUND_3D, WaterStep, 2},
      {"Water_step1_4.wav", E_SOUND_3D, WaterStep, 3},
      {"Water_step2_1.wav", E_SOUND_3D, WaterStep, 10},
      {"Water_step2_2.wav", E_SOUND_3D, WaterStep, 11},
      {"Water_step2_3.wav", E_SOUND_3D, WaterStep, 12},
      {"Water_step2_4.wav", E_SOUND_3D, WaterStep, 13},
      {"Swing1.wav", E_SOUND_3D, Swing, 0},
      {"Swing2.wav", E_SOUND_3D, Swing, 1},
      {"BlowMetal1.wav", E_SOUND_3D, BlowMetal, 0},
      {"BlowMetal2.wav", E_SOUND_3D, BlowMetal, 1},
      {"BlowFlesh1.wav", E_SOUND_3D, BlowFlesh, 0},
      {"BlowFlesh2.wav", E_SOUND_3D, BlowFlesh, 1},
      {"press1.wav", E_SOUND_ONESHOT, Click, 0},
      {"ButtonClick.wav", E_SOUND_ONESHOT, Click, 0},
      {"ButtonHover.wav", E_SOUND_ONESHOT, Hover, 0},
      {"begining.wav", E_SOUND_ONESHOT, Call, 0},
      {"get_level2_01.wav", E_SOUND_ONESHOT, Call, 1},
      {"teleport_in.wav", E_SOUND_3D, Magic, 0},
      {"resurrection.wav", E_SOUND_3D, Magic, 1},
      {"FireStrike.wav", E_SOUND_3D, Fire, 0},
  };
  return sounds;
}

}  // namespace nSoundGen
