/*
 * Places a newborn particle around the emission centre by flattening a random vector into a plane,
 * turning it about the start direction and scaling it to the length that Distance returns.
 * Subclasses change only that length.
 */
#include "mesh/OriginCircle.h"

#include "mesh/ParticleRandom.h"
#include "mesh/ParticleSystem.h"
#include "render/iHeightMap.h"

namespace NParticleSystem {

COriginCircle::COriginCircle(int type) : COrigin(type) {
  m_Radius.Bind(nullptr, GetPlain<float>, SetAbsolute, 0.0f);
  D3DXMatrixIdentity(&m_mProjection);
}

void COriginCircle::Emit(CParticleSystem* system, D3DXVECTOR3* position, D3DXVECTOR3* /*velocity*/) {
  const D3DXVECTOR3 centre = system->m_CurrentOriginPos.m_Value;
  const D3DXVECTOR3 direction = system->m_VelosityDirection.Get();
  D3DXVECTOR3 v;
  v.z = RandBetween(-1000.0f, 1000.0f);
  v.y = RandBetween(-1000.0f, 1000.0f);
  v.x = RandBetween(-1000.0f, 1000.0f);

  if (system != m_pLastSystem) {
    // A light at the tip of the direction casts the vector onto the plane through the
    // origin whose normal is the direction.
    const D3DXVECTOR4 light(direction.x, direction.y, direction.z, 1.0f);
    const D3DXPLANE plane(direction.x, direction.y, direction.z, 0.0f);
    D3DXMatrixShadow(&m_mProjection, &light, &plane);
    m_pLastSystem = system;
  }
  const float angle = RandBetween(0.0f, FULL_TURN_MILLIRADIANS) / 1000.0f;
  D3DXMATRIX turn, m;
  D3DXMatrixRotationAxis(&turn, &direction, angle);
  D3DXMatrixMultiply(&m, &m_mProjection, &turn);
  D3DXVec3TransformCoord(&v, &v, &m);
  // Drops the random length, so the projected vector gives only a direction and Distance alone
  // decides how far out the particle starts.
  D3DXVec3Normalize(&v, &v);
  v *= Distance(m_Radius.Get());

  *position = centre + v;
  // Adds only the difference in ground height: terrain 7 under the particle and 5 under the centre
  // raise it by 2.
  if (system->m_UseHeightMap.Get()) {
    position->y += iHeightMap::GetTerrainHeight(position->x, position->z) -
                   iHeightMap::GetTerrainHeight(centre.x, centre.z);
  }
}

}  // namespace NParticleSystem
