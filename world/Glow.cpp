#include "world/Glow.h"

#include "core/GameException.h"
#include "mesh/BaseMeshObject3D.h"
#include "platform/D3DX9Math.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "world/Hero.h"

void Glow::Init() {
  if (s_pEffect == nullptr) s_pEffect = EffectManager::Instance()->GetShared("Glow");
}

void Glow::Release() {
  if (s_pEffect != nullptr) s_pEffect->Release();
  s_pEffect = nullptr;
}

void Glow::Render(CBaseMeshObject3D* mesh) {
  if (mesh == nullptr) throw CGameException("Glow::Render : Argument cannot be NULL", "Glow", 10);
  if (s_pEffect == nullptr) throw CGameException("Glow::Render : Class must be initialized before call", "Glow", 11);
  const CCamera* camera = CSingleton<CCamera>::Instance();
  D3DXMATRIX world;
  CHero::Instance()->GetWorldMatrix(world);
  const D3DXMATRIX worldView = world * camera->GetView();
  s_pEffect->SetMatrix("WorldView", &worldView);
  s_pEffect->SetMatrix("Projection", &camera->GetProjection());
  UINT passes = 0;
  s_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    s_pEffect->BeginPass(pass);
    mesh->DrawGeometryCurrentLod();
    s_pEffect->EndPass();
  }
  s_pEffect->End();
}
