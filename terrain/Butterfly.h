#pragma once
// One butterfly over the grass: a small animated model that rises from the ground to its
// flight height, wanders at a constant speed with random turns while following the
// terrain, then climbs to its disappear height while fading out, and deletes itself.
#include <string>

#include "mesh/MeshObject3D.h"
#include "platform/D3DX9Effect.h"
#include "platform/D3DX9Math.h"

class CMapHeight;

// How one butterfly flies: its turns and the three phases of its life (seconds, world units).
struct ST_BUTTERFLY_FLIGHT {
  float m_fTurnMin = 1.0f;  // seconds between two turns, lower and upper bound
  float m_fTurnMax = 1.0f;
  float m_fTurnAngle = 0.0f;  // largest turn either way, degrees
  float m_fFlyUpTime = 1.0f;  // rising from the ground, > 0
  float m_fFlyHeight = 1.0f;  // above the terrain while flying
  float m_fFlyTime = 0.0f;    // flying at that height
  float m_fFlyAwayTime = 1.0f;  // climbing away and fading, > 0
  float m_fDisappearHeight = 1.0f;  // above the terrain at the end of life
};

class CButterfly : public CMeshObject3D {
 public:
  // The model drawn with the shared effect (load flags 1), then given its own copy of that
  // effect for the fading. It starts on the ground below start (x, z) heading along velocity
  // (units per second).
  CButterfly(const std::string& modelName, CEffect* sharedEffect, const D3DXVECTOR3& start,
             const D3DXVECTOR3& velocity, const ST_BUTTERFLY_FLIGHT& flight);
  ~CButterfly() noexcept(false) override;

  // Animation, the phase's height over the terrain, the fading, the turns and the move; past
  // its end of life the butterfly deletes itself (and so leaves its collector) instead.
  void Update(float elapsedMs) override;

  // The height above the terrain at the age reached.
  float GetHeightAboveGround() const;
  float GetAge() const { return m_fAge; }
  const D3DXVECTOR3& GetVelocity() const { return m_vVelocity; }

 private:
  void Turn();
  void FaceVelocity();

  D3DXVECTOR3 m_vVelocity;
  float m_fTurnTime = 0.0f;  // seconds to the next turn
  ST_BUTTERFLY_FLIGHT m_Flight;
  float m_fFlyAwayStart = 0.0f;  // age at which climbing away starts
  float m_fLifeEnd = 0.0f;       // age at which the butterfly is gone
  float m_fAge = 0.0f;
  CMapHeight* m_pMapHeight;
  D3DXHANDLE m_hTfactor = nullptr;
};
