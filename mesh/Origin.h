#pragma once
// The emission shape of a particle system: where a newborn particle appears, and for the
// sphere kinds also which way it flies. The kind number is what a definition file's
// OriginType names (0 point, 1 circle, 2 filled circle, 3 sphere, 4 filled sphere; 5 is
// this base, which emits nothing and is never made from a file).
#include "core/GameObject.h"
#include "mesh/Property.h"
#include "platform/D3DX9Math.h"

namespace NParticleSystem {

class CParticleSystem;

class COrigin : public CGameObject {
 public:
  enum E_TYPE { OT_POINT = 0, OT_CIRCLE = 1, OT_FILLED_CIRCLE = 2, OT_SPHERE = 3, OT_FILLED_SPHERE = 4, OT_BASE = 5 };

  explicit COrigin(int type);
  ~COrigin() noexcept(false) override = default;

  // Places one newborn particle of the system: position out; the velocity comes in as the
  // system computed it and may be replaced.
  virtual void Emit(CParticleSystem* system, D3DXVECTOR3* position, D3DXVECTOR3* velocity) = 0;
  // The radius of the circle and sphere kinds; the point ignores it.
  virtual void SetRadius(float /*radius*/) {}
  virtual float GetRadius() { return 0.0f; }

  int GetType() { return m_Type.Get(); }

  CProperty<int> m_Type;
};

}  // namespace NParticleSystem
