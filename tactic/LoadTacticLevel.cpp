#include "tactic/LoadTacticLevel.h"

#include "core/Config.h"
#include "render/BackBufferTexture.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"

CLoadTacticLevel::CLoadTacticLevel() : m_pBackBuffer(CSingleton<CBackBufferTexture>::Instance()) {
  m_sName = "TacticLoadLevel";
  LoadEffect("BackBuffer", true);
  if (m_pEffect != nullptr) m_pEffect->SetTexture("tBackBuffer", m_pBackBuffer->GetTexture());
  SetSize(g_fScreenWidth, g_fScreenHeight);
  Render();
}

CLoadTacticLevel::~CLoadTacticLevel() noexcept(false) { ReleaseEffect(); }

void CLoadTacticLevel::AdvanceProgress(int n) {
  m_line.Advance(n);
  Render();
}

void CLoadTacticLevel::Draw() {
  if (g_pD3DDevice == nullptr) return;
  g_pD3DDevice->BeginScene();
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  // Drawn outside the engine's frame: whatever set the device's transforms last is unknown.
  if (s_pCamera != nullptr) s_pCamera->ResetMode();
  CMeshObject2DRes::Render();
  m_line.Render();
  g_pD3DDevice->EndScene();
}

void CLoadTacticLevel::Render() {
  Draw();
  // A lost device only misses one picture: the next step draws again.
  if (g_pD3DDevice != nullptr) g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
}
