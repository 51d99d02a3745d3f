/*
 * Draws the sun as a camera-facing strip and uses one back-buffer pixel to tell whether something
 * covers it. Render draws the sprite, projects its centre to a pixel and, while m_bSample is set,
 * keeps the colour just drawn there as the reference; FixedUpdate sets the flag again. GetSunState
 * rereads that pixel, so its answer means something only once the rest of the scene has been drawn
 * over the sun.
 */
#include "terrain/Sun.h"

#include <algorithm>

#include "core/GameErrors.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"

namespace {

constexpr DWORD SUN_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142
// Beyond this projected x or y the sun counts as off screen.
constexpr float SCREEN_LIMIT = 1.2f;

struct ST_SUN_VERTEX {
  float x, y, z;
  std::uint32_t colour;
  float u, v;
};
static_assert(sizeof(ST_SUN_VERTEX) == CSun::VERTEX_BYTES);

// Glow in the lower half (white), rays in the upper half (transparent black): the effect
// reads the two halves of the strip.
constexpr ST_SUN_VERTEX SUN_VERTICES[CSun::VERTEX_COUNT] = {
    {1, -1, 0, 0xFFFFFFFFu, 1, 1},          {-1, -1, 0, 0xFFFFFFFFu, 0, 1},
    {1, -0.125f, 0, 0xFFFFFFFFu, 1, 0.5625f}, {-1, -0.125f, 0, 0xFFFFFFFFu, 0, 0.5625f},
    {1, 0, 0, 0, 1, 0.5f},                  {-1, 0, 0, 0, 0, 0.5f},
    {1, 1, 0, 0, 1, 0},                     {-1, 1, 0, 0, 0, 0},
};

}  // namespace

CSun::CSun() : CRenderObject(std::string()) {}

CSun::~CSun() noexcept(false) {
  OnLostDevice();
  if (m_pReflectionEffect != nullptr) m_pReflectionEffect->Release();
  if (m_instance == this) m_instance = nullptr;
}

void CSun::SetUp() {
  m_nPixelX = 0;
  m_nPixelY = 0;
  m_nScreenState = SS_VISIBLE;
  m_bSample = true;
  if (m_pEffect == nullptr) LoadEffect("sun", true);
  if (m_pReflectionEffect == nullptr) m_pReflectionEffect = EffectManager::Instance()->CreateChangable("sunrefl");
  OnResetDevice();
}

void CSun::Update(float elapsedMs) {
  if (m_pReflectionEffect != nullptr) m_pReflectionEffect->Update(elapsedMs);
  CRenderObject::Update(elapsedMs);
}

void CSun::FixedUpdate() {
  // A lock time of 3 asks for a new sample on every third step, and 0 on every step.
  if (++s_nSteps >= m_dwLockTime) {
    s_nSteps = 0;
    m_bSample = true;
  }
}

void CSun::SetDistance(float distance) {
  m_fDistance = distance;
  m_vOffset *= distance;
}

void CSun::SetDirection(const D3DXVECTOR3& direction) {
  // The direction's length does not matter: (0, -2, 0) at distance 100 gives the offset (0, 100,
  // 0). The distance starts at 0, so it must be set first or the offset is zero.
  D3DXVECTOR3 reverse = -direction;
  D3DXVec3Normalize(&reverse, &reverse);
  m_vOffset = reverse * m_fDistance;
}

void CSun::GetOffset(float& x, float& y, float& z) const {
  x = m_vOffset.x;
  y = m_vOffset.y;
  z = m_vOffset.z;
}

D3DXVECTOR3 CSun::Eye() const {
  D3DXMATRIX inverse;
  D3DXMatrixInverse(&inverse, nullptr, &s_pCamera->GetView());
  return D3DXVECTOR3(inverse._41, inverse._42, inverse._43);
}

void CSun::DrawSprite() {
  if (m_pEffect == nullptr || m_pVB == nullptr || g_pD3DDevice == nullptr) return;
  D3DXMATRIX world, scale;
  // The inverted view carries the camera's rotation, which keeps the sprite facing it; only the
  // translation is replaced.
  D3DXMatrixInverse(&world, nullptr, &s_pCamera->GetView());
  const D3DXVECTOR3 at = Eye() + m_vOffset;
  world._41 = at.x;
  world._42 = at.y;
  world._43 = at.z;
  D3DXMatrixScaling(&scale, m_fSize, m_fSize, 1.0f);
  // With row vectors the left matrix applies first, so the size scales the sprite about its own
  // centre and not its distance from the eye.
  world = scale * world;
  g_pD3DDevice->SetStreamSource(0, m_pVB, 0, VERTEX_BYTES);
  g_pD3DDevice->SetFVF(SUN_FVF);
  s_pCamera->Apply3D();
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, VERTEX_COUNT - 2);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

void CSun::Render() {
  if (!IsVisible()) return;
  DrawSprite();
  const D3DXVECTOR3 at = Eye() + m_vOffset;
  const D3DXMATRIX viewProjection = s_pCamera->GetView() * s_pCamera->GetProjection();
  // The transform divides by w, so -1 to 1 spans the screen. With a usual perspective projection,
  // z above 1 means beyond the far plane or behind the eye.
  D3DXVec3TransformCoord(&m_vProjected, &at, &viewProjection);
  if (m_vProjected.x < -SCREEN_LIMIT || m_vProjected.x > SCREEN_LIMIT || m_vProjected.y < -SCREEN_LIMIT ||
      m_vProjected.y > SCREEN_LIMIT || m_vProjected.z > 1.0f) {
    m_nScreenState = SS_OFF_SCREEN;
    return;
  }
  m_nScreenState = SS_VISIBLE;
  if (m_pBackBuffer == nullptr) return;
  D3DSURFACE_DESC desc{};
  m_pBackBuffer->GetDesc(&desc);
  const int width = static_cast<int>(desc.Width), height = static_cast<int>(desc.Height);
  // On an 800 by 600 buffer (0.5, 0.5) becomes pixel (600, 150), y being flipped. x = 1.2 would
  // give 880; the clamp brings it to 799, so ReadPixel's rectangle stays inside the surface.
  m_nPixelX = std::clamp(static_cast<int>((m_vProjected.x + 1.0f) * static_cast<float>(width / 2)), 0, width - 1);
  m_nPixelY = std::clamp(static_cast<int>(-(m_vProjected.y - 1.0f) * static_cast<float>(height / 2)), 0, height - 1);
  if (m_bSample) {
    std::uint8_t sample[3];
    if (ReadPixel(sample)) std::copy(sample, sample + 3, m_Reference);
  }
  if (m_nPixelX >= EDGE_MARGIN && m_nPixelX <= width - EDGE_MARGIN && m_nPixelY >= EDGE_MARGIN &&
      m_nPixelY <= height - EDGE_MARGIN)
    m_bSample = false;
}

void CSun::RenderReflection() {
  if (m_pReflectionEffect == nullptr) return;
  CEffect* own = m_pEffect;
  m_pEffect = m_pReflectionEffect;
  DrawSprite();
  m_pEffect = own;
}

bool CSun::ReadPixel(std::uint8_t out[3]) {
  if (m_pBackBuffer == nullptr) return false;
  RECT one{m_nPixelX, m_nPixelY, m_nPixelX + 1, m_nPixelY + 1};
  D3DLOCKED_RECT locked{};
  // Direct3D 9 allows this lock only on a back buffer created as lockable; otherwise it fails and
  // GetSunState falls back to visible.
  if (FAILED(m_pBackBuffer->LockRect(&locked, &one, D3DLOCK_READONLY)) || locked.pBits == nullptr) return false;
  // A8R8G8B8: blue, green, red, alpha in memory.
  const auto* bytes = static_cast<const std::uint8_t*>(locked.pBits);
  std::copy(bytes, bytes + 3, out);
  m_pBackBuffer->UnlockRect();
  return true;
}

bool CSun::Differs(const std::uint8_t reference[3], const std::uint8_t current[3], std::uint32_t threshold) {
  // Capped at 255 so that the cast cannot overflow; from there on nothing differs. With threshold
  // 10 and current 250 the range is 240 to 255, so a reference of 238 differs.
  const long t = static_cast<long>(std::min<std::uint32_t>(threshold, 255));
  for (int i = 0; i < 3; ++i) {
    const long low = std::max(0L, static_cast<long>(current[i]) - t);
    const long high = std::min(255L, static_cast<long>(current[i]) + t);
    if (reference[i] < low || reference[i] > high) return true;
  }
  return false;
}

int CSun::GetSunState() {
  if (m_nScreenState == SS_OFF_SCREEN) return SS_OFF_SCREEN;
  std::uint8_t current[3];
  // A back buffer that cannot be read leaves the sun as it was seen: visible.
  if (!ReadPixel(current)) return SS_VISIBLE;
  return Differs(m_Reference, current, m_dwThreshold) ? SS_HIDDEN : SS_VISIBLE;
}

// Default-pool buffers and references to the back buffer must be gone before a Direct3D 9 device
// can be reset. The null pointers make a repeated call harmless and let OnResetDevice create both
// again.
void CSun::OnLostDevice() {
  if (m_pVB != nullptr) m_pVB->Release();
  m_pVB = nullptr;
  if (m_pBackBuffer != nullptr) m_pBackBuffer->Release();
  m_pBackBuffer = nullptr;
}

void CSun::OnResetDevice() {
  if (g_pD3DDevice == nullptr) return;
  if (m_pVB == nullptr) {
    CheckD3DResult(g_pD3DDevice->CreateVertexBuffer(VERTEX_COUNT * VERTEX_BYTES, D3DUSAGE_WRITEONLY, SUN_FVF,
                                                    D3DPOOL_DEFAULT, &m_pVB, nullptr),
                   "Sun", 346);
    void* data = nullptr;
    if (m_pVB != nullptr && SUCCEEDED(m_pVB->Lock(0, 0, &data, 0))) {
      std::copy(std::begin(SUN_VERTICES), std::end(SUN_VERTICES), static_cast<ST_SUN_VERTEX*>(data));
      m_pVB->Unlock();
    }
  }
  if (m_pBackBuffer == nullptr && FAILED(g_pD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &m_pBackBuffer)))
    m_pBackBuffer = nullptr;
}
