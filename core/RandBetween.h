#pragma once
// The game's random value between two bounds: a + r x (b - a) / 32767 as a float, with r
// from the engine's 15-bit generator. Many values are drawn at a thousandfold scale and
// divided back; that granularity belongs to the game's look.
#include "platform/CRuntime.h"

inline float RandBetween(float a, float b) { return a + static_cast<float>(CrtRand()) * (b - a) / 32767.0f; }
