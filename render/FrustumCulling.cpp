/*
 * Answers box and point queries from planes that Update copies out of the device, so the camera's
 * transforms must be set before it runs. Until the first build the planes are all zero and nothing
 * counts as visible.
 */
#include "render/FrustumCulling.h"

#include "render/RenderDevice.h"

bool CFrustumCulling::IsVisible(const D3DXVECTOR3 corners[8], unsigned short) const {
  return CFrustum::IsBoxInside(
      m_Planes, {CFrustum::FP_RIGHT, CFrustum::FP_LEFT, CFrustum::FP_BOTTOM, CFrustum::FP_TOP, CFrustum::FP_NEAR},
      corners, 8);
}

void CFrustumCulling::Update(const D3DXVECTOR3&) { BuildFromDevice(); }

bool CFrustumCulling::Load(std::string) { return true; }

void CFrustumCulling::BuildFromDevice() {
  if (g_pD3DDevice == nullptr) return;
  D3DXMATRIX projection, view;
  g_pD3DDevice->GetTransform(D3DTS_PROJECTION, &projection);
  g_pD3DDevice->GetTransform(D3DTS_VIEW, &view);
  CFrustum::BuildPlanes(view * projection, m_Planes);
  // The planes are normalised and face inwards, so adding to d moves them outwards by world units:
  // a point 20 beyond the left side gets -20 + 30 = 10 and passes.
  m_Planes[CFrustum::FP_LEFT].d += 30.0f;
  m_Planes[CFrustum::FP_BOTTOM].d += 10.0f;
  m_Planes[CFrustum::FP_FAR].d += 10.0f;
}

// Unlike the box test, this one includes the far plane.
bool CFrustumCulling::IsPointVisible(float x, float y, float z) const {
  const D3DXVECTOR3 p(x, y, z);
  for (const D3DXPLANE& plane : m_Planes)
    if (!(D3DXPlaneDotCoord(&plane, &p) > 0.0f)) return false;
  return true;
}
