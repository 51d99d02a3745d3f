/*
 * Draws a distance up to the radius: radius 2 draws 0 to 2000, divided to 0 to 2.
 */
#include "mesh/OriginFilledCircle.h"

#include "mesh/ParticleRandom.h"

namespace NParticleSystem {

float COriginFilledCircle::Distance(float radius) { return RandBetween(0.0f, radius * 1000.0f) / 1000.0f; }

}  // namespace NParticleSystem
