/*
 * Turns the system's start direction at random and uses the result twice: scaled by Distance it
 * gives the position, scaled by a drawn speed the velocity. The velocity passed in is overwritten
 * without being read.
 */
#include "mesh/OriginSphere.h"

#include "mesh/ParticleRandom.h"
#include "mesh/ParticleSystem.h"

namespace NParticleSystem {

COriginSphere::COriginSphere(int type) : COrigin(type) { m_Radius.Bind(nullptr, GetPlain<float>, SetAbsolute, 0.0f); }

void COriginSphere::Emit(CParticleSystem* system, D3DXVECTOR3* position, D3DXVECTOR3* velocity) {
  const float roll = RandBetween(0.0f, FULL_TURN_MILLIRADIANS) / 1000.0f;
  const float pitch = RandBetween(0.0f, FULL_TURN_MILLIRADIANS) / 1000.0f;
  const float yaw = RandBetween(0.0f, FULL_TURN_MILLIRADIANS) / 1000.0f;
  D3DXMATRIX turn;
  D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, roll);
  D3DXVECTOR3 direction = system->m_VelosityDirection.Get();
  D3DXVec3TransformNormal(&direction, &direction, &turn);
  D3DXVec3Normalize(&direction, &direction);
  const D3DXVECTOR3 offset = direction * Distance(m_Radius.Get());

  // The offset's own direction; taken before scaling so that radius 0 still has one.
  const float speed = RandBetween(system->m_MinVelosity0.Get(), system->m_MaxVelosity0.Get());
  *velocity = direction * speed;
  // Only the velocity flips, not the position: with direction (1, 0, 0), radius 5 and speed 2 the
  // particle starts at x +5 and moves at -2, towards the centre.
  if (!system->m_ParticleMoveOut.Get()) *velocity = -*velocity;
  *position = system->m_CurrentOriginPos.m_Value + offset;
}

}  // namespace NParticleSystem
