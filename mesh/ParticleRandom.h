#pragma once
// The particle systems' random draws (RandBetween) and their unit of angles.
#include "core/RandBetween.h"

namespace NParticleSystem {

// A full turn in thousandths of a radian.
constexpr float FULL_TURN_MILLIRADIANS = 6283.1855f;

}  // namespace NParticleSystem
