/*
 * Draws a screen-sized quad whose effect receives a scale taken from the screen size.
 */
#include "render/Checkers.h"

#include "core/Config.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"

CCheckers::CCheckers() : CMeshObject2DRes("Checkers") {
  SetSize(g_fScreenWidth, g_fScreenHeight);
  UpdateTransform();
}

CCheckers::~CCheckers() noexcept(false) = default;

void CCheckers::Render() {
  D3DXMATRIX scale;
  // An 800 x 600 screen gives 200 and 150.
  D3DXMatrixScaling(&scale, g_fScreenWidth / 4.0f, g_fScreenHeight / 4.0f, 1.0f);
  if (m_pEffect != nullptr) m_pEffect->SetMatrix("mScale", &scale);
  CMeshObject2DRes::Render();
}

void CCheckers::RenderFrame() {
  // Opens its own scene, so it must not be called between another BeginScene and EndScene.
  g_pD3DDevice->BeginScene();
  Render();
  g_pD3DDevice->EndScene();
}
