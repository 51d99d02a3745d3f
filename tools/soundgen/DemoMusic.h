#pragma once
// The demo music: short loopable stereo tunes (44.1 kHz) for the menu, the world map and
// battles. Every note rings on across the loop point, so each tune repeats seamlessly.
#include "tools/soundgen/Synth.h"

namespace nSoundGen {

CSignal MakeMenuMusic();    // calm, D minor, 8 s
CSignal MakeWorldMusic();   // travelling, C major, 8 s
CSignal MakeBattleMusic();  // drums and brass, E minor, 6 s

}  // namespace nSoundGen
