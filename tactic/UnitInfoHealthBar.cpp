#include "tactic/UnitInfoHealthBar.h"

#include <cstring>

#include "platform/D3D9Device.h"

namespace NUnitInfoWindow {

namespace {

// The unit quad's vertices are {x, y, z, u, v}; the right-hand ones are the third and fourth.
constexpr UINT U_OFFSET = 12;
constexpr UINT RIGHT_VERTICES[2] = {2, 3};

}  // namespace

CHealthBar::CHealthBar(const std::string& effect, const std::string& texture, float w, float h)
    : CMeshObject2DRes(effect) {
  LoadTexture(texture, 0);
  SetSize(w, h);
  m_fFullWidth = m_vSize.x;
  UpdateNow();
}

CHealthBar::~CHealthBar() noexcept(false) = default;

void CHealthBar::SetFraction(float fraction) {
  // Written so that NaN lands on 0.
  m_fFraction = fraction > 1.0f ? 1.0f : (fraction > 0.0f ? fraction : 0.0f);
  // The base setter: a width of 0 is an empty bar here, not the picture's own width.
  CRenderObject2DRes::SetWidth(m_fFullWidth * m_fFraction);
  IDirect3DVertexBuffer9* buffer = m_pQuad->m_pVertexBuffer;
  void* data = nullptr;
  if (buffer == nullptr || FAILED(buffer->Lock(0, 0, &data, 0)) || data == nullptr) return;
  for (UINT vertex : RIGHT_VERTICES)
    std::memcpy(static_cast<char*>(data) + vertex * CUnitQuad::STRIDE + U_OFFSET, &m_fFraction, sizeof(float));
  buffer->Unlock();
}

void CHealthBar::SetHealth(int live, int full) {
  SetFraction(full > 0 ? static_cast<float>(live) / static_cast<float>(full) : 0.0f);
}

}  // namespace NUnitInfoWindow
