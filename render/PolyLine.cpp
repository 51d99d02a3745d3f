/*
 * Builds a managed vertex buffer with two vertices for each segment and draws it as a line list
 * through the effect loaded at construction. The constructor checks the point count, creates the
 * buffer, fills in positions and colours and then loads the effect. SetPoints later sends new
 * positions through the same writer and leaves the colours alone. The vertex count is fixed at
 * construction, and the rewrite and the draw call both rely on it.
 */
#include "render/PolyLine.h"

#include <cstring>
#include <limits>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "render/Effect.h"

namespace {

constexpr DWORD POLYLINE_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;  // 66
constexpr UINT VERTEX_BYTES = 16;                             // x, y, z, colour

struct ST_VERTEX {
  D3DXVECTOR3 m_vPosition;
  DWORD m_dwColour;
};
static_assert(sizeof(ST_VERTEX) == VERTEX_BYTES);

}  // namespace

PolyLine::PolyLine(IDirect3DDevice9* device, const std::vector<D3DXVECTOR3>& points, DWORD startColour,
                   DWORD endColour)
    : m_pDevice(device) {
  if (points.size() < 2) throw CGameException("PolyLine: Количество вершин должно быть не менее 2", nullptr, 0);
  const std::size_t segments = points.size() - 1;
  // Each segment takes 2 * 16 = 32 bytes, so at most 134217727 segments pass. This keeps the byte
  // size computed below within a UINT.
  if (segments > std::numeric_limits<UINT>::max() / (2 * VERTEX_BYTES))
    throw CGameException("PolyLine: Ошибка создания буфера вершин", nullptr, 0);
  // Inner points are stored twice: 4 points give 3 segments and 6 vertices.
  m_nVertices = static_cast<UINT>(2 * segments);
  const HRESULT hr = m_pDevice != nullptr
                         ? m_pDevice->CreateVertexBuffer(m_nVertices * VERTEX_BYTES, D3DUSAGE_WRITEONLY, POLYLINE_FVF,
                                                         D3DPOOL_MANAGED, &m_pVertexBuffer, nullptr)
                         : D3DERR_INVALIDCALL;
  CheckD3DResult(hr, "PolyLine", 25);
  if (FAILED(hr) || m_pVertexBuffer == nullptr) {
    m_pVertexBuffer = nullptr;
    throw CGameException("PolyLine: Ошибка создания буфера вершин", nullptr, 0);
  }
  const DWORD colours[2] = {startColour, endColour};
  if (!WriteSegments(points, colours)) {
    m_pVertexBuffer->Release();
    m_pVertexBuffer = nullptr;
    throw CGameException("PolyLine: Ошибка создания буфера вершин", nullptr, 0);
  }
  try {
    LoadEffect("3dline", false);
  } catch (...) {
    m_pVertexBuffer->Release();  // the destructor does not run for a constructor that throws
    m_pVertexBuffer = nullptr;
    throw;
  }
}

PolyLine::~PolyLine() noexcept(false) {
  if (m_pVertexBuffer != nullptr) m_pVertexBuffer->Release();
  m_pVertexBuffer = nullptr;
}

bool PolyLine::WriteSegments(const std::vector<D3DXVECTOR3>& points, const DWORD* colours) {
  void* data = nullptr;
  if (FAILED(m_pVertexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) return false;
  auto* vertices = static_cast<ST_VERTEX*>(data);
  // Segment i fills vertices 2i and 2i + 1, so segment 1 runs from points[1] to points[2] in
  // vertices 2 and 3.
  for (UINT i = 0; i + 1 < points.size(); ++i) {
    vertices[2 * i].m_vPosition = points[i];
    vertices[2 * i + 1].m_vPosition = points[i + 1];
    if (colours != nullptr) {
      vertices[2 * i].m_dwColour = colours[0];
      vertices[2 * i + 1].m_dwColour = colours[1];
    }
  }
  m_pVertexBuffer->Unlock();
  return true;
}

void PolyLine::SetPoints(const std::vector<D3DXVECTOR3>& points) {
  // A line of n points holds 2 * (n - 1) vertices, so 4 points must match 6 + 2 = 8. Adding 2 on
  // the right, rather than subtracting on the left, keeps an empty vector from wrapping below
  // zero.
  if (2 * points.size() != std::size_t{m_nVertices} + 2)
    throw CGameException("PolyLine: Количество переданных вершин должно быть равно количеству вершин в линии",
                         "PolyLine", 91);
  WriteSegments(points, nullptr);
}

void PolyLine::Render() {
  if (m_pDevice == nullptr || m_pEffect == nullptr) return;
  SetWorldTransform();
  // The vertex format set before this draw is kept here and put back after the last pass.
  DWORD previousFormat = 0;
  m_pDevice->GetFVF(&previousFormat);
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    m_pDevice->SetFVF(POLYLINE_FVF);
    m_pDevice->SetStreamSource(0, m_pVertexBuffer, 0, VERTEX_BYTES);
    // The count is in lines, not vertices, hence the halving.
    m_pDevice->DrawPrimitive(D3DPT_LINELIST, 0, m_nVertices / 2);
    m_pEffect->EndPass();
  }
  m_pEffect->End();
  m_pDevice->SetFVF(previousFormat);
}
