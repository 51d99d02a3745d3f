#pragma once
// Emits inside the sphere of the origin's radius: a random distance from the centre, drawn
// in thousandths.
#include "mesh/OriginSphere.h"

namespace NParticleSystem {

class COriginFilledSphere : public COriginSphere {
 public:
  COriginFilledSphere() : COriginSphere(OT_FILLED_SPHERE) {}

 protected:
  float Distance(float radius) override;
};

}  // namespace NParticleSystem
