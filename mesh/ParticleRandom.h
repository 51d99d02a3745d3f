#pragma once
// The particle systems' random draw: a + r x (b - a) / 32767 with r from the engine's
// 15-bit generator. Many values are drawn at a thousandfold scale and divided back; that
// granularity belongs to the effects' look.
#include "platform/CRuntime.h"

namespace NParticleSystem {

inline float RandomBetween(float a, float b) {
  return a + static_cast<float>(CrtRand()) * (b - a) / 32767.0f;
}

// A full turn in thousandths of a radian.
constexpr float FULL_TURN_MILLIRADIANS = 6283.1855f;

}  // namespace NParticleSystem
