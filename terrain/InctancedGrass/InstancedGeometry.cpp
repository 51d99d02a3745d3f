/*
 * Fills one vertex buffer and one index buffer with ready-made grass geometry and binds them for
 * drawing. The vertex declaration, its elements and its stride are static: the first live geometry
 * creates them, later ones reuse them, and the last one released frees them. SetSource goes before
 * the draw and ResetSource after it, since the stream frequency is device state that outlasts the
 * draw.
 */
#include "terrain/InctancedGrass/InstancedGeometry.h"

#include <algorithm>
#include <cstring>

#include "core/GameErrors.h"

namespace {

// Bytes of one element of a declaration type (the types the grass uses and their kin).
UINT GrassElementBytes(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2: return 4;
    case D3DDECLTYPE_SHORT4: return 8;
    default: return 0;
  }
}

// Stream 0's vertex size: the end of its farthest element.
UINT GrassStreamStride(const std::vector<D3DVERTEXELEMENT9>& elements) {
  UINT stride = 0;
  for (const D3DVERTEXELEMENT9& e : elements) {
    // The end marker has stream 0xFF and so adds nothing. Example: FLOAT4 at 0, FLOAT3 at 16 and
    // FLOAT2 at 28 end at 16, 28 and 36, so the stride is 36.
    if (e.Stream == 0) stride = std::max<UINT>(stride, e.Offset + GrassElementBytes(e.Type));
  }
  return stride;
}

}  // namespace

InstancedGeometry::InstancedGeometry(IDirect3DDevice9* device, int instanceCount, const D3DVERTEXELEMENT9* elements,
                                     int elementCount, const void* vertices, int vertexBytes, const void* indices,
                                     int indexBytes, D3DFORMAT indexFormat)
    : m_pDevice(device) {
  (void)instanceCount;
  // The elements are read for the first live geometry alone; a later one's are ignored, so all
  // must share one vertex layout.
  if (s_nLive == 0) {
    s_Elements.assign(elements, elements + std::max(elementCount, 0));
    // The copy always ends with the end marker, so the device never reads past it.
    if (s_Elements.empty() || s_Elements.back().Stream != 0xFF) s_Elements.push_back(D3DDECL_END());
    s_nStride = GrassStreamStride(s_Elements);
    CheckD3DResult(m_pDevice->CreateVertexDeclaration(s_Elements.data(), &s_pDeclaration), __FILE__, __LINE__);
  }
  ++s_nLive;
  m_bCounted = true;

  if (vertexBytes > 0) {
    CheckD3DResult(m_pDevice->CreateVertexBuffer(static_cast<UINT>(vertexBytes), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                                 &m_pVertexBuffer, nullptr),
                   __FILE__, __LINE__);
    void* out = nullptr;
    // Offset and size 0 lock the whole buffer. If the lock fails, the buffer stays unfilled and
    // construction goes on.
    if (m_pVertexBuffer != nullptr && SUCCEEDED(m_pVertexBuffer->Lock(0, 0, &out, 0)) && out != nullptr) {
      std::memcpy(out, vertices, static_cast<std::size_t>(vertexBytes));
      m_pVertexBuffer->Unlock();
    }
  }
  if (indexBytes > 0) {
    CheckD3DResult(m_pDevice->CreateIndexBuffer(static_cast<UINT>(indexBytes), D3DUSAGE_WRITEONLY, indexFormat,
                                                D3DPOOL_DEFAULT, &m_pIndexBuffer, nullptr),
                   __FILE__, __LINE__);
    void* out = nullptr;
    if (m_pIndexBuffer != nullptr && SUCCEEDED(m_pIndexBuffer->Lock(0, 0, &out, 0)) && out != nullptr) {
      std::memcpy(out, indices, static_cast<std::size_t>(indexBytes));
      m_pIndexBuffer->Unlock();
    }
  }
}

InstancedGeometry::~InstancedGeometry() { Release(); }

void InstancedGeometry::SetSource(int count) {
  m_pDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | static_cast<UINT>(count));
  if (FAILED(m_pDevice->SetVertexDeclaration(s_pDeclaration))) return;
  if (FAILED(m_pDevice->SetIndices(m_pIndexBuffer))) return;
  m_pDevice->SetStreamSource(0, m_pVertexBuffer, 0, s_nStride);
}

void InstancedGeometry::ResetSource() { m_pDevice->SetStreamSourceFreq(0, 1); }

void InstancedGeometry::Release() {
  if (m_pVertexBuffer != nullptr) m_pVertexBuffer->Release();
  m_pVertexBuffer = nullptr;
  if (m_pIndexBuffer != nullptr) m_pIndexBuffer->Release();
  m_pIndexBuffer = nullptr;
  // A geometry leaves the count once, so an explicit Release followed by the destructor does not
  // free a declaration that others still use.
  if (!m_bCounted) return;
  m_bCounted = false;
  // With two layers alive the count goes from 2 to 1 to 0, and the second release frees the shared
  // state.
  if (--s_nLive == 0) {
    if (s_pDeclaration != nullptr) s_pDeclaration->Release();
    s_pDeclaration = nullptr;
    s_Elements.clear();
    s_nStride = 0;
  }
}
