#include "terrain/Sky.h"

#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/ReflectionKey.h"
#include "render/RenderDevice.h"
#include "terrain/Sun.h"
#include "terrain/Water.h"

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

void CSky::Render() {
  if (s_bWaterFirst && IsVisible() && CWater::DrawDepthOfAll()) {
    int x = 0, y = 0;
    if (CSun* sun = CSingleton<CSun>::m_instance; sun != nullptr && sun->WillSample(x, y) && g_pD3DDevice != nullptr) {
      const D3DRECT pixel{x, y, x + 1, y + 1};
      g_pD3DDevice->Clear(1, &pixel, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
  }
  CBaseMeshObject3D::Render();
}

bool CSky::AddReflectionKey(CReflectionKey& key) {
  // The textures come with the time of day, which the water adds.
  key.Add(IsVisible());
  key.Add(GetLocalWorld());
  return true;
}

void CSky::RenderReflection() {
  CEffect* own = m_pEffect;
  m_pEffect = m_pReflectionEffect;
  CBaseMeshObject3D::Render();
  m_pEffect = own;
}
