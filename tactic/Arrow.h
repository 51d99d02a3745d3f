#pragma once
// The projectile of a ranged creature: a part of the shooter's own shot model (one matrix
// sub-object in every level of detail). Between shots the arrow draws that part in the
// shooter's hand, posed by the shooter's current frame; Launch sends it along a flat arc to
// the target, trailing particles, and on landing it is back in the hand while the trail's
// last particles fade.
//
// The parts are taken from the shot mesh: while the arrow lives the mesh no longer draws
// them itself. A shot mesh without such a part (not skinned, no level, an index outside the
// levels' parts) leaves the arrow with nothing to draw, and it draws nothing.
#include <memory>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"
#include "render/RenderObject3D.h"
#include "tactic/ArrowArc.h"

class CBaseMeshObject3D;
class CTacticCreature;

namespace NSkinAnimation {
class CMatrixMeshSubObject;
}
namespace NParticleSystem {
class CParticleSystem;
}

class Arrow : public CRenderObject3D {
 public:
  // Trail updates per second after landing, and emitter positions per second in flight.
  static constexpr float TRAIL_RATE = 100.3f;
  static constexpr float EMISSION_RATE = 2000.0f;
  // The launch: units per millisecond and the arc's height factor.
  static constexpr float LAUNCH_SPEED = 0.33f;
  static constexpr float LAUNCH_HEIGHT_FACTOR = 100.0f;
  // The flight ends this many box heights above the target's position.
  static constexpr float TARGET_HEIGHT = 1.5f;

  // shotMesh: the mesh of the shooter's shot animation; partIndex: the arrow's sub-object in
  // each of its levels; releaseFrame: the shot's key frame; trailFile: the ".psp" of the
  // trail. A trail file that cannot be loaded raises CGameException naming it.
  Arrow(CBaseMeshObject3D* shotMesh, int partIndex, int releaseFrame, CTacticCreature* shooter,
        const std::string& trailFile);
  // Deletes the trail; the shot mesh draws the parts again.
  ~Arrow() noexcept(false) override;

  // Flies from the release point in the shooter's hand to the target.
  void Launch(CTacticCreature* target);
  // The same to a point in the world.
  void LaunchTo(const D3DXVECTOR3& end);
  bool IsFlying() const { return m_bFlying; }
  // The flight time in the arrow's fixed steps, truncated.
  int GetFlightSteps() const;

  void Update(float elapsedMs) override;
  void Render() override;

  const std::vector<NSkinAnimation::CMatrixMeshSubObject*>& GetParts() const { return m_Parts; }
  const D3DXMATRIX& GetReleasePose() const { return m_mReleasePose; }
  const D3DXMATRIX& GetFlightMatrix() const { return m_mFlight; }
  const ArrowArc& GetArc() const { return m_Arc; }
  float GetElapsed() const { return m_fElapsed; }
  NParticleSystem::CParticleSystem* GetTrail() const { return m_pTrail.get(); }

 protected:
  // What the arrow reads of the shooter and its target.
  virtual void GetShooterWorld(D3DXMATRIX& out);
  virtual int GetShooterLod();
  virtual int GetShooterFrame();
  virtual D3DXVECTOR3 GetTargetPoint(CTacticCreature* target);

 private:
  // Feeds the trail for a span of flight time (see Update).
  void EmitTrail(float spanMs);

  std::vector<NSkinAnimation::CMatrixMeshSubObject*> m_Parts;
  D3DXMATRIX m_mReleasePose;
  D3DXMATRIX m_mFlight;
  ArrowArc m_Arc;
  float m_fElapsed = 0.0f;
  CTacticCreature* m_pShooter;
  bool m_bFlying = false;
  CBaseMeshObject3D* m_pShotMesh;
  std::unique_ptr<NParticleSystem::CParticleSystem> m_pTrail;
  float m_fTrailRate = TRAIL_RATE;
  float m_fEmissionRate = EMISSION_RATE;
  float m_fEmissionTime = 0.0f;
  float m_fUpdateTime = 0.0f;
};
