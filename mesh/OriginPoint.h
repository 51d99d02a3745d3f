#pragma once
// Emits every particle at the emission centre.
#include "mesh/Origin.h"

namespace NParticleSystem {

class COriginPoint : public COrigin {
 public:
  COriginPoint() : COrigin(OT_POINT) {}
  void Emit(CParticleSystem* system, D3DXVECTOR3* position, D3DXVECTOR3* velocity) override;
};

}  // namespace NParticleSystem
