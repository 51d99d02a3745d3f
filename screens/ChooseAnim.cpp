#include "screens/ChooseAnim.h"

#include <cmath>

#include "mesh/SimpleAnimation.h"

ChooseAnim::ChooseAnim(const nScript::Table& clips, CEffect* effect, const std::string& unitShadowEffect,
                       const std::string& /*shadowEffect*/, float addAngle)
    : TownAnims(clips, effect, false, unitShadowEffect), m_fFacingOffset(addAngle + 60.0f), m_pFigureEffect(effect) {}

ChooseAnim::~ChooseAnim() noexcept(false) = default;

void ChooseAnim::Render() {
  SetWorldTransform();
  if (m_pCurrent != nullptr) m_pCurrent->DrawMeshPasses(0);
}

void ChooseAnim::RestartCurrent() {
  if (m_pCurrent != nullptr) m_pCurrent->Reset();
}

float ChooseAnim::FacingYaw(const D3DXVECTOR3& position, float offsetDegrees) {
  float theta = std::atan2(position.x, position.z);
  if (position.x < 0.0f) theta += 2.0f * D3DX_PI;
  return theta + D3DX_PI - offsetDegrees * D3DX_PI / 180.0f;
}

void ChooseAnim::ComposeWorld() {
  TownAnims::ComposeWorld();
  D3DXMATRIX facing;
  D3DXMatrixRotationY(&facing, FacingYaw(m_vPosition, m_fFacingOffset));
  m_mWorld = facing * m_mTranslation * m_mRotation;
}
