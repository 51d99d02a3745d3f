#pragma once
// A figure's shadow as the player sees it on the offscreen device: flat ground at height 0,
// a camera looking steeply down on the figure's foot, light 0 shining 45 degrees down along
// +z. A figure standing there throws its shadow along +z; the probe draws a frame on grey
// ground and compares the ground just beyond the foot with the ground towards the light.
// The suite mounts the shadow effects (ContentFile "unitsShadow.fx" and "unitToShadow.fx").
#include <cstdint>
#include <functional>

#include "core/Singleton.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/RenderObject.h"
#include "render/iHeightMap.h"
#include "tests/render/RenderTestEnv.h"

class CFigureShadowProbe : public iHeightMap {
 public:
  static constexpr std::uint32_t GROUND = 0xFF808080u;

  CFigureShadowProbe(CRenderTestEnv& env, unsigned side, const D3DXVECTOR3& foot)
      : m_Env(env), m_nSide(side), m_vFoot(foot) {
    iHeightMap::SetInstance(this);
    m_pCamera = CSingleton<CCamera>::Instance();
    m_pCamera->SetOrbit(D3DXVECTOR3(foot.x, 0, foot.z), D3DXVECTOR3(-70, 0, 0), 15.0f);
    m_pCamera->m_fFov = 60.0f;
    m_pCamera->m_fZNear = 1.0f;
    m_pCamera->m_fZFar = 1000.0f;
    m_pCamera->m_fAspect = 1.0f;
    m_pCamera->m_bProjectionChanged = true;
    m_pCamera->m_bNeedTgHeight = false;
    m_pCamera->m_bOnGround = false;
    if (m_pCamera->m_pFrustum == nullptr) m_pCamera->m_pFrustum = CSingleton<CFrustum>::Instance();
    m_pCamera->UpdateNow();
    m_pCamera->m_pFrustum->Build(m_pCamera->GetView() * m_pCamera->GetProjection());
    D3DXVECTOR3 direction(0, -1, 1);
    D3DXVec3Normalize(&direction, &direction);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {direction.x, direction.y, direction.z};
    light.Diffuse = {1, 1, 1, 1};
    g_pD3DDevice->SetLight(0, &light);
    g_pD3DDevice->LightEnable(0, TRUE);
  }
  ~CFigureShadowProbe() noexcept override { iHeightMap::SetInstance(nullptr); }
  CFigureShadowProbe(const CFigureShadowProbe&) = delete;
  CFigureShadowProbe& operator=(const CFigureShadowProbe&) = delete;

  float GetHeight(float /*x*/, float /*z*/) override { return 0.0f; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -10000.0f;
    maxX = maxZ = 10000.0f;
    return true;
  }

  // Draws a frame (draw() inside the device's scene) and answers how much darker (red
  // channel) the ground lies `shadowAt` units past the foot along the light than `litAt`
  // units from it towards the light: about 0 without a shadow, tens with one.
  int Darkening(const std::function<void()>& draw, float shadowAt, float litAt) {
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, GROUND, 1.0f, 0);
    g_pD3DDevice->BeginScene();
    draw();
    g_pD3DDevice->EndScene();
    m_Pixels = m_Env.ReadBack();
    return GroundAt(m_vFoot.x, m_vFoot.z - litAt) - GroundAt(m_vFoot.x, m_vFoot.z + shadowAt);
  }

  // The red channel of the ground point (x, 0, z) as the camera sees it.
  int GroundAt(float x, float z) const {
    D3DXVECTOR3 clip;
    const D3DXVECTOR3 world(x, 0, z);
    const D3DXMATRIX viewProjection = m_pCamera->GetView() * m_pCamera->GetProjection();
    D3DXVec3TransformCoord(&clip, &world, &viewProjection);
    const auto px = static_cast<unsigned>((clip.x * 0.5f + 0.5f) * static_cast<float>(m_nSide));
    const auto py = static_cast<unsigned>((0.5f - clip.y * 0.5f) * static_cast<float>(m_nSide));
    if (px >= m_nSide || py >= m_nSide || m_Pixels.m_Data.empty()) return -1000;
    return static_cast<int>((m_Pixels.At(px, py) >> 16) & 0xFF);
  }

  CCamera* GetCamera() const { return m_pCamera; }

 private:
  CRenderTestEnv& m_Env;
  unsigned m_nSide;
  D3DXVECTOR3 m_vFoot;
  CCamera* m_pCamera = nullptr;
  ST_PIXELS m_Pixels;
};
