#pragma once
// Every sound file of the demo content and how it is made: music, ambient loops, the
// interface clicks, unit steps and blows (mono, for positional playing) and the short
// event sounds the game plays by name.
#include <vector>

#include "tools/soundgen/Synth.h"

namespace nSoundGen {

enum E_SOUND_KIND {
  E_SOUND_MUSIC,    // stereo 44.1 kHz, loops seamlessly
  E_SOUND_LOOP,     // ambient main sound, loops seamlessly
  E_SOUND_ONESHOT,  // played once, faded in and out
  E_SOUND_3D,       // played once at a place: mono
};

struct ST_DEMO_SOUND {
  const char* name;
  E_SOUND_KIND kind;
  CSignal (*make)(int variant);
  int variant;
};

const std::vector<ST_DEMO_SOUND>& DemoSounds();

}  // namespace nSoundGen
