#pragma once
// Emits inside the circle of the origin's radius: a random distance from the centre, drawn
// in thousandths.
#include "mesh/OriginCircle.h"

namespace NParticleSystem {

class COriginFilledCircle : public COriginCircle {
 public:
  COriginFilledCircle() : COriginCircle(OT_FILLED_CIRCLE) {}

 protected:
  float Distance(float radius) override;
};

}  // namespace NParticleSystem
