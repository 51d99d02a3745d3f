/*
 * Draws the offset's length within the radius: radius 3 draws 0 to 3000, divided to 0 to 3.
 */
#include "mesh/OriginFilledSphere.h"

#include "mesh/ParticleRandom.h"

namespace NParticleSystem {

float COriginFilledSphere::Distance(float radius) { return RandBetween(0.0f, radius * 1000.0f) / 1000.0f; }

}  // namespace NParticleSystem
