/*
 * Renders the casters from the light into a texture, then draws the ground with that texture
 * projected onto it. Both halves depend on m_vLight: the pass looks from it to the origin, and
 * ShadowTextureMatrix turns the plane's uv to agree with that view. The pass borrows the shared
 * camera and the device's open scene, so it must put both back before the plane itself is drawn.
 * The render-to-surface object exists only while the device is usable.
 */
#include "screens/ChoosePlaneShadow.h"

#include <cmath>

#include "platform/D3DX9Core.h"
#include "render/Camera.h"
#include "render/CameraState.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "screens/ChooseHero.h"

namespace {

// The plane's model keeps device buffers only.
constexpr int kPlaneLoadFlags = 1;
// A light direction of length 1 stands 500 units from the origin, well inside this depth range.
constexpr float kShadowNear = 1.0f;
constexpr float kShadowFar = 10000.0f;

D3DXVECTOR3 ReadLight(const nScript::Table& description) {
  if (description.GetType("ligthDir") != LUA_TTABLE) return D3DXVECTOR3(0, 0, 0);
  const nScript::Table dir = description.GetTable("ligthDir");
  return D3DXVECTOR3(dir.GetNumber(1, 0.0f), dir.GetNumber(2, 0.0f), dir.GetNumber(3, 0.0f)) *
         ChoosePlaneShadow::LIGHT_DISTANCE;
}

}  // namespace

ChoosePlaneShadow::ChoosePlaneShadow(const nScript::Table& description)
    : CMeshObject3D("PlaneIdent", description.GetString("shadowEffect", ""), kPlaneLoadFlags) {
  // The plane sets its own parameters: it draws with a private copy of the effect.
  LoadEffect(description.GetString("shadowEffect", ""), true);
  m_pShadowTexture = new CTexture(SHADOW_SIZE, SHADOW_SIZE, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT);
  CreateRenderToSurface();
  if (m_pEffect != nullptr) m_pEffect->SetTexture("tShadow", m_pShadowTexture);
  m_vScale = D3DXVECTOR3(PLANE_SIZE, 1.0f, PLANE_SIZE);
  m_bScaleDirty = true;
  m_vLight = ReadLight(description);
}

ChoosePlaneShadow::~ChoosePlaneShadow() noexcept(false) {
  if (m_pRenderToSurface != nullptr) m_pRenderToSurface->Release();
  m_pRenderToSurface = nullptr;
  // The effect remembers the texture: it goes first.
  ReleaseEffect();
  delete m_pShadowTexture;
  m_pShadowTexture = nullptr;
  m_Casters.clear();
}

void ChoosePlaneShadow::CreateRenderToSurface() {
  // The second test keeps an existing object from being overwritten and leaked. On failure the
  // pointer stays null, and RenderShadowPass then skips the pass.
  if (g_pD3DDevice == nullptr || m_pRenderToSurface != nullptr) return;
  if (FAILED(D3DXCreateRenderToSurface(g_pD3DDevice, SHADOW_SIZE, SHADOW_SIZE, D3DFMT_R5G6B5, FALSE, D3DFMT_UNKNOWN,
                                       &m_pRenderToSurface)))
    m_pRenderToSurface = nullptr;
}

void ChoosePlaneShadow::OnLostDevice() {
  CMeshObject3D::OnLostDevice();
  if (m_pRenderToSurface == nullptr) return;
  m_pRenderToSurface->OnLostDevice();
  m_pRenderToSurface->Release();
  m_pRenderToSurface = nullptr;
}

void ChoosePlaneShadow::OnResetDevice() {
  CMeshObject3D::OnResetDevice();
  CreateRenderToSurface();
}

void ChoosePlaneShadow::AddShadowCaster(CRenderObject3D* caster) { m_Casters.push_back(caster); }

// Works on row vectors (u, v, 1), so the shift sits in the third row and the leftmost matrix of
// the product applies first. For a light at (-500, 500, 0), atan2 gives -pi/2, raised to 3pi/2;
// the turn is pi - 3pi/2 = -pi/2 and k is 500 / 707, about 0.71.
D3DXMATRIX ChoosePlaneShadow::ShadowTextureMatrix(const D3DXVECTOR3& light) {
  float theta = std::atan2(light.x, light.z);
  if (light.x < 0.0f) theta += 2.0f * D3DX_PI;
  const float length = D3DXVec3Length(&light);
  // Seen at a slant, the flat ground looks shorter by the sine of the light's height angle, which
  // is this ratio. A light at the origin has no direction and gets 1, which also avoids dividing
  // by zero.
  const float k = length > 0.0f ? std::fabs(light.y) / length : 1.0f;
  D3DXMATRIX toCentre, turn, back;
  D3DXMatrixIdentity(&toCentre);
  toCentre._31 = -0.5f;
  toCentre._32 = -0.5f;
  D3DXMatrixRotationZ(&turn, D3DX_PI - theta);
  D3DXMatrixIdentity(&back);
  back._22 = k;
  back._31 = 0.5f;
  back._32 = 0.5f;
  return toCentre * turn * back;
}

// The light's view of the stage: from the light to the origin, orthographic over the plane.
// A light straight above the origin takes +z as its up direction.
void ChoosePlaneShadow::RenderShadowPass() {
  IDirect3DTexture9* texture = m_pShadowTexture->GetD3DTexture();
  if (texture == nullptr || m_pRenderToSurface == nullptr) return;
  CCamera* camera = CSingleton<CCamera>::Instance();
  ST_CAMERA_STATE saved;
  camera->GetState(saved);

  // Direct3D 9 scenes cannot nest, and the render-to-surface object opens one of its own, so the
  // frame's scene is closed first.
  g_pD3DDevice->EndScene();
  IDirect3DSurface9* surface = nullptr;
  texture->GetSurfaceLevel(0, &surface);
  if (surface != nullptr && SUCCEEDED(m_pRenderToSurface->BeginScene(surface, nullptr))) {
    // Only the colour is cleared: the target was created without a depth buffer.
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);

    camera->m_vPosition = m_vLight;
    camera->m_vTgPosition = D3DXVECTOR3(0, 0, 0);
    camera->m_bOnGround = false;
    camera->m_fHeight = 0.0f;
    const D3DXVECTOR3 origin(0, 0, 0);
    const bool overhead = std::fabs(m_vLight.x) < 1e-4f && std::fabs(m_vLight.z) < 1e-4f;
    // An up vector parallel to the view direction leaves the look-at matrix without a sideways
    // axis, hence the other up for a light overhead.
    const D3DXVECTOR3 up = overhead ? D3DXVECTOR3(0, 0, 1) : D3DXVECTOR3(0, 1, 0);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &m_vLight, &origin, &up);
    // Width and height are both the plane's x scale, 20 units, so the square texture covers the
    // ground's width.
    D3DXMatrixOrthoLH(&projection, m_vScale.x, m_vScale.x, kShadowNear, kShadowFar);
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);

    for (CRenderObject3D* caster : m_Casters)
      if (auto* hero = dynamic_cast<ChooseHero*>(caster)) hero->RenderShadow();

    m_pRenderToSurface->EndScene(D3DX_FILTER_NONE);
  }
  // GetSurfaceLevel added a reference; keeping it would hold the render target alive across a
  // device reset.
  if (surface != nullptr) surface->Release();
  // Runs even when the pass could not begin, since the frame's scene was closed above in either
  // case.
  g_pD3DDevice->BeginScene();

  // The light's matrices were set straight into the shared camera. Without this the ground and
  // whatever follows would be drawn from the light.
  camera->SetState(saved);
  camera->Recalculate(true);
  camera->ResetMode();
}

void ChoosePlaneShadow::Render() {
  if (g_pD3DDevice != nullptr) RenderShadowPass();
  if (m_pEffect != nullptr) {
    // Computed anew for each drawing and set before the base Render, which draws with this effect.
    const D3DXMATRIX shadow = ShadowTextureMatrix(m_vLight);
    m_pEffect->SetMatrix("mShadow", &shadow);
  }
  CMeshObject3D::Render();
}
