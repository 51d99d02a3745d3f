#pragma once
// Emits on a sphere of the origin's radius around the emission centre: the start direction
// turned by three random angles gives the point, and the particle flies along it (outwards,
// or inwards when the system's ParticleMoveOut is false) at a random start speed.
#include "mesh/Origin.h"

namespace NParticleSystem {

class COriginSphere : public COrigin {
 public:
  COriginSphere() : COriginSphere(OT_SPHERE) {}
  void Emit(CParticleSystem* system, D3DXVECTOR3* position, D3DXVECTOR3* velocity) override;
  void SetRadius(float radius) override { m_Radius.Set(radius); }
  float GetRadius() override { return m_Radius.Get(); }

  CProperty<float> m_Radius;

 protected:
  explicit COriginSphere(int type);
  // How far from the centre: the radius on the surface.
  virtual float Distance(float radius) { return radius; }
};

}  // namespace NParticleSystem
