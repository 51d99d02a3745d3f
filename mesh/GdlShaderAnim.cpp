#include "mesh/GdlShaderAnim.h"

#include <algorithm>

#include "mesh/Material.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"
#include "render/RenderObject3D.h"
#include "script/ReadRenderInfo.h"

namespace {

void SetConstant(UINT reg, float x, float y, float z, float w) {
  const float value[4] = {x, y, z, w};
  g_pD3DDevice->SetVertexShaderConstantF(reg, value, 1);
}

void SetColour(UINT reg, const D3DCOLORVALUE& c) { SetConstant(reg, c.r, c.g, c.b, c.a); }

}  // namespace

ST_VIDEO_SHAD_ANIM::ST_VIDEO_SHAD_ANIM() : ST_ANIM_MESH(D3DPOOL_DEFAULT, D3DUSAGE_WRITEONLY) {
  if (s_nLiveCount == 0) {
    EffectManager* manager = EffectManager::Instance();
    for (int i = 0; i < E_EFFECT_COUNT; ++i) {
      try {
        s_Effects[i] = manager != nullptr ? manager->GetShared(EFFECT_NAMES[i]) : nullptr;
      } catch (...) {
        for (int j = 0; j < i; ++j) {
          if (s_Effects[j] != nullptr) s_Effects[j]->Release();
          s_Effects[j] = nullptr;
        }
        throw;
      }
    }
  }
  ++s_nLiveCount;
  s_Declarations.Acquire();
}

ST_VIDEO_SHAD_ANIM::~ST_VIDEO_SHAD_ANIM() {
  s_Declarations.Release();
  if (--s_nLiveCount > 0) return;
  for (CEffect*& effect : s_Effects) {
    if (effect != nullptr) effect->Release();
    effect = nullptr;
  }
}

ST_VIDEO_SHAD_ANIM::E_EFFECT ST_VIDEO_SHAD_ANIM::ChooseEffect(const ST_MATERIAL& material, float tween) {
  const D3DCOLORVALUE& s = material.m_Material.Specular;
  const bool black = s.r == 0 && s.g == 0 && s.b == 0;
  if (tween != 0) return black ? E_TWEEN_PLAIN : E_TWEEN_SPECULAR;
  return black ? E_STILL_PLAIN : E_STILL_SPECULAR;
}

void ST_VIDEO_SHAD_ANIM::SetStreams(int frame, int lod) {
  const ST_FRAME_RECORD& record = BindKeys(frame, lod);
  // Stream 2 is bound only while the frame tweens; the declaration matches what is bound.
  g_pD3DDevice->SetVertexDeclaration(record.m_fTween != 0 ? s_Declarations.GetTwoKeys()
                                                          : s_Declarations.GetSingleKey());
  m_pRunning = nullptr;
  if (CEffect* common = s_Effects[E_COMMON]; common != nullptr) {
    UINT passes = 0;
    common->Begin(&passes, 0);
    common->BeginPass(0);
  }
  SetFrameConstants(record.m_fTween);
}

void ST_VIDEO_SHAD_ANIM::SetFrameConstants(float tween) {
  D3DXMATRIX world, view, projection, wvp;
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&view);
  D3DXMatrixIdentity(&projection);
  D3DXVECTOR3 eye(0, 0, 0);
  if (CRenderObject3D::s_pCurrentWorldMatrix != nullptr) world = *CRenderObject3D::s_pCurrentWorldMatrix;
  if (const CCamera* camera = CSingleton<CCamera>::m_instance; camera != nullptr) {
    view = camera->GetView();
    projection = camera->GetProjection();
    eye = camera->m_vPosition;
  }
  D3DXMatrixMultiply(&wvp, &world, &view);
  D3DXMatrixMultiply(&wvp, &wvp, &projection);
  g_pD3DDevice->SetVertexShaderConstantF(0, &wvp.m[0][0], 4);
  world._41 = world._42 = world._43 = 0;
  g_pD3DDevice->SetVertexShaderConstantF(4, &world.m[0][0], 4);
  SetConstant(8, eye.x, eye.y, eye.z, 1);
  SetConstant(9, 1 - tween, tween, 0, 0);

  const CReadRenderInfo* info = CSingleton<CReadRenderInfo>::m_instance;
  if (info != nullptr) {
    SetConstant(15, info->m_fAmbient[0], info->m_fAmbient[1], info->m_fAmbient[2], info->m_fAmbient[3]);
  } else {
    SetConstant(15, 0, 0, 0, 0);
  }
  const int lights = info != nullptr ? std::min(static_cast<int>(info->m_Lights.size()), MAX_LIGHTS) : 0;
  for (int i = 0; i < std::max(lights, SHADER_LIGHTS); ++i) {
    const UINT reg = 16 + 4 * static_cast<UINT>(i);
    if (i >= lights) {
      const float zeros[16] = {};
      g_pD3DDevice->SetVertexShaderConstantF(reg, zeros, 4);
      continue;
    }
    const D3DLIGHT9& light = info->m_Lights[static_cast<std::size_t>(i)].m_Light;
    SetConstant(reg, -light.Direction.x, -light.Direction.y, -light.Direction.z, 0);
    SetColour(reg + 1, light.Diffuse);
    SetColour(reg + 2, light.Specular);
    SetColour(reg + 3, light.Ambient);
  }
}

bool ST_VIDEO_SHAD_ANIM::ApplyMaterial(const ST_MATERIAL& material, int frame) {
  EndEffect(m_pRunning);
  m_pRunning = s_Effects[ChooseEffect(material, FrameAt(frame).m_fTween)];
  if (m_pRunning != nullptr) {
    UINT passes = 0;
    m_pRunning->Begin(&passes, 0);
    m_pRunning->BeginPass(0);
  }
  const D3DMATERIAL9& m = material.m_Material;
  SetColour(10, m.Diffuse);
  SetColour(11, m.Ambient);
  SetColour(12, m.Specular);
  SetColour(13, m.Emissive);
  SetConstant(14, m.Power, 0, 0, 0);
  return true;
}

void ST_VIDEO_SHAD_ANIM::EndEffect(CEffect* effect) {
  if (effect == nullptr) return;
  effect->EndPass();
  effect->End();
}

void ST_VIDEO_SHAD_ANIM::AfterDraw(int /*frame*/) {
  EndEffect(m_pRunning);
  m_pRunning = nullptr;
  EndEffect(s_Effects[E_COMMON]);
  RestoreStaticFormat();
}
