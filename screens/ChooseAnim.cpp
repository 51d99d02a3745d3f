#include "screens/ChooseAnim.h"

#include <cmath>

#include "mesh/SimpleAnimation.h"
#include "mesh/StackAnim.h"
#include "render/Effect.h"

// The figure's own blob shadow (the two effect names) is not drawn here: on the choice stage
// the ground plane receives the figures' shadow.
ChooseAnim::ChooseAnim(const nScript::Table& clips, CEffect* effect, const std::string& /*unitShadowEffect*/,
                       const std::string& /*shadowEffect*/, float addAngle)
    : m_fFacingOffset(addAngle + 60.0f), m_pFigureEffect(effect) {
  const std::string effectName = effect != nullptr ? effect->GetName() : std::string();
  m_pClips = std::make_unique<StackAnim>(clips, effectName, &m_pCurrent, std::string());
  m_pClips->Next(true);
}

ChooseAnim::~ChooseAnim() noexcept(false) {
  m_pCurrent = nullptr;
  m_pClips.reset();
}

void ChooseAnim::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  m_pClips->Update();
  if (m_pCurrent != nullptr) m_pCurrent->FixedUpdate();
}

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
  CRenderObject3D::ComposeWorld();
  D3DXMATRIX facing;
  D3DXMatrixRotationY(&facing, FacingYaw(m_vPosition, m_fFacingOffset));
  m_mWorld = facing * m_mTranslation * m_mRotation;
}
