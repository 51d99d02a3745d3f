#pragma once
// Puts a viewport and the camera back when it goes out of scope, whatever happened while a
// model was drawn into a rectangle of its own with its own view and projection (a portrait,
// a model in a window): the camera's state, view and projection, and the full viewport (or,
// when the device refuses that one, the viewport found at the start).
#include "platform/D3D9Device.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"

class CCameraViewRestore {
 public:
  CCameraViewRestore(CCamera* camera, const D3DVIEWPORT9& full) : m_pCamera(camera), m_Full(full) {
    camera->GetState(m_State);
    g_pD3DDevice->GetViewport(&m_Saved);
    m_View = camera->GetView();
    m_Projection = camera->GetProjection();
  }
  ~CCameraViewRestore() noexcept(false) {
    // Without a known screen size the full viewport is refused: the one found is put back.
    if (g_pD3DDevice->SetViewport(&m_Full) != D3D_OK) g_pD3DDevice->SetViewport(&m_Saved);
    m_pCamera->SetViewMatrix(m_View);
    m_pCamera->SetProjectionMatrix(m_Projection);
    m_pCamera->Apply3D();
    m_pCamera->SetState(m_State);
  }
  CCameraViewRestore(const CCameraViewRestore&) = delete;
  CCameraViewRestore& operator=(const CCameraViewRestore&) = delete;

 private:
  CCamera* m_pCamera;
  D3DVIEWPORT9 m_Full;
  D3DVIEWPORT9 m_Saved{};
  ST_CAMERA_STATE m_State;
  D3DXMATRIX m_View;
  D3DXMATRIX m_Projection;
};
