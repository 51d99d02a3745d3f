/*
 * Draws a creature's current model into a small rectangle of the screen with a view and projection
 * of its own. SetCreature works out a view that frames the model's box, UpdateTransform keeps the
 * viewport at the window's position, and Render switches to that viewport before DrawModel draws
 * the mesh. The creature is held by plain pointer, so it must outlive its use here or be replaced
 * through SetCreature.
 */
#include "tactic/UnitWindow.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/TruncateToInt.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/SimpleAnimation.h"
#include "platform/D3D9Device.h"
#include "render/Camera.h"
#include "render/CameraViewRestore.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "tactic/TacticCreature.h"

namespace NUnitInfoWindow {

namespace {

constexpr float DEGREES_TO_RADIANS = 0.0174533f;
// The model box fills this share of the portrait's height.
constexpr float BOX_SHARE = 0.8f;

// Negative values become 0; -5 cast straight to DWORD would wrap to 4294967291.
DWORD PixelCount(float value) {
  const int pixels = TruncateToInt(value);
  return pixels > 0 ? static_cast<DWORD>(pixels) : 0u;
}

// Ends the effect's pass and the effect, also when drawing throws.
class CEffectPass {
 public:
  explicit CEffectPass(CEffect* effect) : m_pEffect(effect) {
    UINT passes = 0;
    m_pEffect->Begin(&passes, 0);
    try {
      m_pEffect->BeginPass(0);
    } catch (...) {
      // A constructor that throws gets no destructor call, so the effect already begun has to be
      // ended here.
      m_pEffect->End();
      throw;
    }
  }
  ~CEffectPass() noexcept(false) {
    m_pEffect->EndPass();
    m_pEffect->End();
  }
  CEffectPass(const CEffectPass&) = delete;
  CEffectPass& operator=(const CEffectPass&) = delete;

 private:
  CEffect* m_pEffect;
};

}  // namespace

CUnitWindow::CUnitWindow(float x, float y, float w, float h) {
  m_FullViewport = D3DVIEWPORT9{0, 0, PixelCount(static_cast<float>(g_nScreenWidth)),
                                PixelCount(static_cast<float>(g_nScreenHeight)), 0.0f, 1.0f};
  m_Viewport = D3DVIEWPORT9{PixelCount(std::round(x)), PixelCount(std::round(y)), PixelCount(w), PixelCount(h), 0.0f,
                            1.0f};
  D3DXMatrixIdentity(&m_View);
  // A height of 0 would divide by zero, so the aspect falls back to 1.
  const float aspect = h > 0.0f ? w / h : 1.0f;
  D3DXMatrixPerspectiveFovLH(&m_Projection, FIELD_OF_VIEW_DEGREES * DEGREES_TO_RADIANS, aspect, NEAR_PLANE, FAR_PLANE);
  LoadEffect(MODEL_EFFECT, false);
  SetPosition(x, y);
  SetSize(w, h);
  UpdateNow();
}

CUnitWindow::~CUnitWindow() noexcept(false) = default;

void CUnitWindow::UpdateTransform() {
  CRenderObject2DRes::UpdateTransform();
  // Moves the viewport along with the window, rounded to whole pixels; its width and height stay
  // as the constructor set them.
  m_Viewport.X = PixelCount(std::round(m_vPosition.x));
  m_Viewport.Y = PixelCount(std::round(m_vPosition.y));
}

void CUnitWindow::SetCreature(CTacticCreature* creature) {
  m_pCreature = creature;
  // Null leaves the old view in place, which does no harm because Render then draws nothing.
  if (creature == nullptr) return;
  const D3DXVECTOR3* box = creature->GetLocalBox();
  D3DXVECTOR3 low = box[0], high = box[0];
  for (int k = 1; k < 8; ++k) {
    low = D3DXVECTOR3(std::min(low.x, box[k].x), std::min(low.y, box[k].y), std::min(low.z, box[k].z));
    high = D3DXVECTOR3(std::max(high.x, box[k].x), std::max(high.y, box[k].y), std::max(high.z, box[k].z));
  }
  const D3DXVECTOR3 target = (low + high) * 0.5f;
  // The floor of 1 keeps the distance above zero for a flat or empty box.
  const float size = std::max({high.x - low.x, high.y - low.y, high.z - low.z, 1.0f});
  // The distance at which the box's largest side spans BOX_SHARE of the view's height.
  const float distance = size * 0.5f / (BOX_SHARE * std::tan(FIELD_OF_VIEW_DEGREES * 0.5f * DEGREES_TO_RADIANS));
  CCamera::MakeOrbitView(m_View, target, D3DXVECTOR3(ORBIT_PITCH, ORBIT_YAW, 0.0f), distance);
}

void CUnitWindow::Render() {
  if (!m_bVisible || m_pCreature == nullptr || m_pEffect == nullptr || g_pD3DDevice == nullptr) return;
  CSimpleAnimation* model = m_pCreature->GetCurrentAnimation();
  if (model == nullptr || model->GetMesh() == nullptr) return;
  // Created before the viewport changes, so its scope also covers the early return below.
  CCameraViewRestore restore(s_pCamera, m_FullViewport);
  // A rectangle the device refuses (empty, or reaching past the screen) draws nothing,
  // rather than drawing the unit over the whole screen.
  if (g_pD3DDevice->SetViewport(&m_Viewport) != D3D_OK) return;
  DrawModel();
}

void CUnitWindow::DrawModel() {
  // Clears depth alone, and within the current viewport, so the panel's picture stays behind the
  // model while scene depth cannot hide it.
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  s_pCamera->SetViewMatrix(m_View);
  s_pCamera->SetProjectionMatrix(m_Projection);
  s_pCamera->Apply3D();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The view was built from the creature's local box, so the model is drawn at the origin,
  // wherever the creature stands in the battle.
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
  CEffectPass pass(m_pEffect);
  m_pCreature->GetCurrentAnimation()->GetMesh()->DrawGeometryCurrentLod();
}

}  // namespace NUnitInfoWindow
