/*
 * Keeps the cloud mesh centred on the camera in x and z at height 0. Fixed steps build up the
 * drift in two matrices, and Update hands it to the effects, so Render draws the values of the
 * last Update.
 */
#include "terrain/Clouds.h"

#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"

namespace {

// One step of a texture drift: _32 grows and starts again at 0 past 1.
void Drift(D3DXMATRIX& m, float speed) {
  m._32 += speed;
  // The overshoot is dropped, not carried over: 0.75 + 0.5 gives 0, not 0.25.
  if (m._32 > 1.0f) m._32 = 0.0f;
}

}  // namespace

CClouds::CClouds() : CBaseMeshObject3D("clouds", "clouds", 5) {
  LoadEffect("clouds", true);
  D3DXMatrixIdentity(&m_mAnim);
  D3DXMatrixIdentity(&m_mScaleAnim);
  D3DXMatrixIdentity(&m_mScale);
  m_pEffect->GetFloat("fCloudsSpeed", &m_fSpeed);
  m_pEffect->GetFloat("fCloudsSpeedScale", &m_fScaleSpeed);
  m_pEffect->GetMatrix("mScale", &m_mScale);
  m_pReflectionEffect = EffectManager::Instance()->CreateChangable("CloudsRefl");
}

CClouds::~CClouds() noexcept(false) {
  if (m_pReflectionEffect != nullptr) m_pReflectionEffect->Release();
  if (m_instance == this) m_instance = nullptr;
}

void CClouds::Update(float elapsedMs) {
  m_vPreviousPosition = m_vPosition;
  m_vPosition = D3DXVECTOR3(s_pCamera->m_vPosition.x, 0.0f, s_pCamera->m_vPosition.z);
  m_bPositionDirty = true;
  CBaseMeshObject3D::Update(elapsedMs);
  m_pEffect->SetMatrix("mAnim", &m_mAnim);
  m_pReflectionEffect->SetMatrix("mAnim", &m_mAnim);
  // With D3DX row vectors the left matrix applies first, so mScale also acts on the drift.
  const D3DXMATRIX scaled = m_mScaleAnim * m_mScale;
  m_pEffect->SetMatrix("mAnimScale", &scaled);
}

void CClouds::Render() { CBaseMeshObject3D::Render(); }

void CClouds::FixedUpdate() {
  Drift(m_mAnim, m_fSpeed);
  Drift(m_mScaleAnim, m_fScaleSpeed);
}

void CClouds::RenderReflection() {
  CEffect* own = m_pEffect;
  m_pEffect = m_pReflectionEffect;
  Render();
  // Update writes to m_pEffect, so the own effect must be back before then.
  m_pEffect = own;
}
