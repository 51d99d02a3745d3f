#include "world/FourWheelObject.h"

#include <algorithm>
#include <cmath>

#include "core/UtilityFunctions.h"
#include "render/iHeightMap.h"

namespace {

constexpr float WHEEL_DEGREES_PER_RADIAN = 57.295776f;
// Normals shorter than this, or a support plane this close to vertical, give no tilt or
// height: the body keeps what it had.
constexpr float WHEEL_EPSILON = 1e-6f;

}  // namespace

FourWheelObject::FourWheelObject(const D3DXVECTOR3 wheels[4], float referenceX, float referenceY, float referenceZ,
                                 CRenderObject3D* body)
    : CRenderObject3D(std::string(), nullptr), m_vReference(referenceX, referenceY, referenceZ), m_pBody(body) {
  std::copy(wheels, wheels + 4, m_vWheels);
  D3DXVECTOR3 d = m_vWheels[1] - m_vWheels[0];
  m_fDistance01 = D3DXVec3Length(&d);
  d = m_vWheels[3] - m_vWheels[0];
  m_fDistance03 = D3DXVec3Length(&d);
}

FourWheelObject::~FourWheelObject() noexcept(false) = default;

void FourWheelObject::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  AlignBody();
}

void FourWheelObject::AlignBody() {
  if (m_pBody == nullptr) return;
  m_pBody->m_vRotation.x = 0.0f;
  m_pBody->m_vRotation.z = 0.0f;
  m_pBody->m_bRotationDirty = true;
  m_pBody->UpdateTransform();
  D3DXMATRIX world;
  m_pBody->GetWorldMatrix(world);

  // Each wheel in the world, and its terrain point: the wheel's own x and z with the
  // terrain height under the wheel.
  D3DXVECTOR3 placed[4];
  D3DXVECTOR3 ground[4];
  for (int i = 0; i < 4; ++i) {
    D3DXVec3TransformCoord(&placed[i], &m_vWheels[i], &world);
    ground[i] = D3DXVECTOR3(m_vWheels[i].x, iHeightMap::GetTerrainHeight(placed[i].x, placed[i].z), m_vWheels[i].z);
  }

  // The supporting triangle (first, apex, last): the diagonal standing higher carries it,
  // with the apex at the higher end of the other diagonal.
  int first, apex, last;
  if ((ground[0].y + ground[2].y) * 0.5f > (ground[1].y + ground[3].y) * 0.5f) {
    if (placed[3].y > placed[1].y) {
      first = 0, apex = 1, last = 2;
    } else {
      first = 2, apex = 3, last = 0;
    }
  } else if (placed[2].y > placed[0].y) {
    first = 3, apex = 0, last = 1;
  } else {
    first = 1, apex = 2, last = 3;
  }

  D3DXVECTOR3 a = m_vWheels[first] - m_vWheels[apex];
  D3DXVECTOR3 b = m_vWheels[last] - m_vWheels[apex];
  D3DXVECTOR3 bodyNormal;
  D3DXVec3Cross(&bodyNormal, &a, &b);
  a = ground[first] - ground[apex];
  b = ground[last] - ground[apex];
  D3DXVECTOR3 terrainNormal;
  D3DXVec3Cross(&terrainNormal, &a, &b);

  const float lengths = D3DXVec3Length(&bodyNormal) * D3DXVec3Length(&terrainNormal);
  D3DXVECTOR3 axis;
  D3DXVec3Cross(&axis, &bodyNormal, &terrainNormal);
  if (lengths > WHEEL_EPSILON && D3DXVec3Length(&axis) > WHEEL_EPSILON * lengths) {
    const float cosine = std::clamp(D3DXVec3Dot(&bodyNormal, &terrainNormal) / lengths, -1.0f, 1.0f);
    D3DXMATRIX rotation;
    D3DXMatrixRotationAxis(&rotation, &axis, std::acos(cosine));
    D3DXVECTOR3 angles(0, 0, 0);
    D3DXVECTOR3 other(0, 0, 0);
    MatrixToEulerAngles(rotation, &angles, &other);
    m_pBody->m_vRotation.x = angles.x * WHEEL_DEGREES_PER_RADIAN;
    m_pBody->m_vRotation.z = angles.z * WHEEL_DEGREES_PER_RADIAN;
    m_pBody->m_bRotationDirty = true;
  }

  // The height of the terrain plane at the reference point; a vertical plane has none.
  const D3DXVECTOR3& p = ground[apex];
  const D3DXVECTOR3& n = terrainNormal;
  if (std::fabs(n.y) > WHEEL_EPSILON) {
    m_vReference.y = -((m_vReference.z - p.z) * n.z + (m_vReference.x - p.x) * n.x) / n.y + p.y;
    m_pBody->m_vPreviousPosition = m_pBody->m_vPosition;
    m_pBody->m_vPosition.y = m_vReference.y;
    m_pBody->m_bPositionDirty = true;
  }
  m_pBody->UpdateTransform();
}
