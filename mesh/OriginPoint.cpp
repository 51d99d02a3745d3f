/*
 * Starts the particle exactly at the current emission centre and leaves its given velocity
 * untouched.
 */
#include "mesh/OriginPoint.h"

#include "mesh/ParticleSystem.h"

namespace NParticleSystem {

void COriginPoint::Emit(CParticleSystem* system, D3DXVECTOR3* position, D3DXVECTOR3* /*velocity*/) {
  *position = system->m_CurrentOriginPos.m_Value;
}

}  // namespace NParticleSystem
