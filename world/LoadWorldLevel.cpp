#include "world/LoadWorldLevel.h"

#include "render/Camera.h"
#include "render/RenderDevice.h"

LoadWorldLevel::LoadWorldLevel(int heroType) : m_pLine(std::make_unique<WorldLoadLine>(heroType)) {
  m_sName = "worldloadline";
  Render();
}

LoadWorldLevel::~LoadWorldLevel() noexcept(false) = default;

void LoadWorldLevel::Advance(int n) {
  m_nProgress += n;
  m_pLine->SetProgress(m_nProgress);
  Render();
}

void LoadWorldLevel::Draw() {
  if (g_pD3DDevice == nullptr) return;
  g_pD3DDevice->BeginScene();
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  // Drawn outside the engine's frame: whatever set the device's transforms last is unknown.
  if (s_pCamera != nullptr) s_pCamera->ResetMode();
  m_pLine->Render();
  g_pD3DDevice->EndScene();
}

void LoadWorldLevel::Render() {
  Draw();
  s_testSeamDrawn(*this);
  // A lost device only misses a picture of the loading screen: the next advance tries again.
  if (g_pD3DDevice != nullptr) g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
}
