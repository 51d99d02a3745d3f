/*
 * Keeps the sky dome under the camera in x and z, and draws its reflection by running the ordinary
 * Render with the second effect.
 */
#include "terrain/Sky.h"

#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"

CSky::CSky() : CBaseMeshObject3D("sky", "sky", 5) {
  LoadEffect("Sky", true);
  m_pReflectionEffect = EffectManager::Instance()->CreateChangable("SkyRefl");
}

CSky::~CSky() noexcept(false) {
  if (m_pReflectionEffect != nullptr) m_pReflectionEffect->Release();
  if (m_instance == this) m_instance = nullptr;
}

void CSky::Update(float elapsedMs) {
  m_vPreviousPosition = m_vPosition;
  m_vPosition = D3DXVECTOR3(s_pCamera->m_vPosition.x, 0.0f, s_pCamera->m_vPosition.z);
  m_bPositionDirty = true;
  CBaseMeshObject3D::Update(elapsedMs);
}

void CSky::RenderReflection() {
  // The own effect goes back afterwards, or the next ordinary drawing would use the reflection's.
  CEffect* own = m_pEffect;
  m_pEffect = m_pReflectionEffect;
  Render();
  m_pEffect = own;
}
