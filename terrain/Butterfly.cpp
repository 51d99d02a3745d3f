#include "terrain/Butterfly.h"

#include <algorithm>

#include "core/RandBetween.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "terrain/MapHeight.h"
#include "terrain/YawAngle.h"

namespace {

constexpr float RADIANS_TO_DEGREES = 57.29578f;
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr int BUTTERFLY_LOAD_FLAGS = 1;

}  // namespace

CButterfly::CButterfly(const std::string& modelName, CEffect* sharedEffect, const D3DXVECTOR3& start,
                       const D3DXVECTOR3& velocity, const ST_BUTTERFLY_FLIGHT& flight)
    : CMeshObject3D(modelName, sharedEffect, BUTTERFLY_LOAD_FLAGS),
      m_vVelocity(velocity),
      m_Flight(flight),
      m_fFlyAwayStart(flight.m_fFlyUpTime + flight.m_fFlyTime),
      m_fLifeEnd(flight.m_fFlyUpTime + flight.m_fFlyTime + flight.m_fFlyAwayTime),
      m_pMapHeight(CSingleton<CMapHeight>::Instance()) {
  LoadEffect(sharedEffect->GetName(), true);
  m_hTfactor = m_pEffect->GetParameterByName(nullptr, "dwTfactor");
  SetPosition(D3DXVECTOR3(start.x, m_pMapHeight->GetHeight(start.x, start.z), start.z));
  m_vPreviousPosition = m_vPosition;
  m_fTurnTime = RandBetween(m_Flight.m_fTurnMin, m_Flight.m_fTurnMax);
  FaceVelocity();
}

CButterfly::~CButterfly() noexcept(false) = default;

float CButterfly::GetHeightAboveGround() const {
  if (m_fAge > m_fFlyAwayStart) {
    const float k = std::min((m_fAge - m_fFlyAwayStart) / m_Flight.m_fFlyAwayTime, 1.0f);
    return m_Flight.m_fFlyHeight + k * (m_Flight.m_fDisappearHeight - m_Flight.m_fFlyHeight);
  }
  if (m_fAge < m_Flight.m_fFlyUpTime) return m_Flight.m_fFlyHeight * m_fAge / m_Flight.m_fFlyUpTime;
  return m_Flight.m_fFlyHeight;
}

void CButterfly::Update(float elapsedMs) {
  CMeshObject3D::Update(elapsedMs);
  const float seconds = elapsedMs / 1000.0f;
  m_fAge += seconds;
  m_fTurnTime -= seconds;
  const float height = GetHeightAboveGround();
  if (m_fAge > m_fFlyAwayStart && m_hTfactor != nullptr) {
    const float k = std::min((m_fAge - m_fFlyAwayStart) / m_Flight.m_fFlyAwayTime, 1.0f);
    const auto alpha = static_cast<unsigned>(static_cast<int>((1.0f - k) * 255.0f));
    m_pEffect->SetInt(m_hTfactor, static_cast<int>((alpha << 24) | 0x00FFFFFFu));
  }
  if (m_fAge > m_fLifeEnd) {
    delete this;
    return;
  }
  if (m_fTurnTime <= 0.0f) Turn();
  D3DXVECTOR3 position = m_vPosition + m_vVelocity * (elapsedMs * 0.001f);
  position.y = m_pMapHeight->GetHeight(position.x, position.z) + height;
  SetPosition(position);
}

void CButterfly::Turn() {
  m_fTurnTime = RandBetween(m_Flight.m_fTurnMin, m_Flight.m_fTurnMax);
  const float limit = m_Flight.m_fTurnAngle * 1000.0f;
  const float angle = RandBetween(-limit, limit) / 1000.0f * DEGREES_TO_RADIANS;
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, angle);
  D3DXVECTOR3 turned;
  D3DXVec3TransformNormal(&turned, &m_vVelocity, &turn);
  m_vVelocity = turned;
  FaceVelocity();
}

void CButterfly::FaceVelocity() {
  m_vRotation = D3DXVECTOR3(0.0f, GetYawAngle(m_vVelocity) * RADIANS_TO_DEGREES, 0.0f);
  m_bRotationDirty = true;
}
