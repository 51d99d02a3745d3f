#pragma once
// Emits on a circle of the origin's radius around the emission centre, in the plane at
// right angles to the system's start direction. A random vector is projected into that
// plane (a projection cached per system) and turned by a random angle about the direction.
// With the system's UseHeightMap the point follows the terrain relative to the centre.
#include "mesh/Origin.h"

namespace NParticleSystem {

class COriginCircle : public COrigin {
 public:
  COriginCircle() : COriginCircle(OT_CIRCLE) {}
  void Emit(CParticleSystem* system, D3DXVECTOR3* position, D3DXVECTOR3* velocity) override;
  void SetRadius(float radius) override { m_Radius.Set(radius); }
  float GetRadius() override { return m_Radius.Get(); }

  CProperty<float> m_Radius;

 protected:
  explicit COriginCircle(int type);
  // How far from the centre: the radius on the rim.
  virtual float Distance(float radius) { return radius; }

 private:
  CParticleSystem* m_pLastSystem = nullptr;
  D3DXMATRIX m_mProjection;
};

}  // namespace NParticleSystem
