/*
 * Supplies what the mesh blocks share: releasing device buffers, binding an index level and
 * testing a ray against kept triangles. The block owns its buffers through raw pointers, where
 * null means none. IntersectLevel gets the vertex bytes and their stride from the caller, so
 * different vertex layouts can use it.
 */
#include "mesh/GdlMeshBlock.h"

#include <algorithm>
#include <cstring>

#include "core/IntersectRayTriangle.h"
#include "render/RenderDevice.h"

ST_BASE_MESH::~ST_BASE_MESH() {
  for (ST_IND_BUF& buffer : m_IndexBuffers) {
    if (buffer.m_pBuffer != nullptr) buffer.m_pBuffer->Release();
    buffer.m_pBuffer = nullptr;
  }
  if (m_pVertexBuffer != nullptr) m_pVertexBuffer->Release();
  m_pVertexBuffer = nullptr;
}

void ST_BASE_MESH::SetStreams(int /*frame*/, int lod) {
  // An lod outside the levels leaves the index buffer bound before in place.
  if (lod < 0 || static_cast<std::size_t>(lod) >= m_IndexBuffers.size()) return;
  g_pD3DDevice->SetIndices(m_IndexBuffers[lod].m_pBuffer);
}

void ST_BASE_MESH::OnLostDevice(int loadFlags) {
  if ((loadFlags & 1) == 0) return;
  for (ST_IND_BUF& buffer : m_IndexBuffers) {
    if (buffer.m_pBuffer != nullptr) buffer.m_pBuffer->Release();
    buffer.m_pBuffer = nullptr;
  }
}

bool ST_BASE_MESH::IntersectLevel(const ST_IND_BUF& level, const std::vector<std::uint8_t>& vertices,
                                  std::size_t stride, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                  const D3DXMATRIX& matrix, bool reversed) {
  const std::size_t vertexCount = vertices.size() / stride;
  // Indices that were not kept leave an empty vector, so the limit is 0 whatever the triangle
  // count says.
  const std::size_t indexCount = std::min<std::size_t>(level.m_Indices.size(), std::size_t{level.m_nTriangleCount} * 3);
  for (std::size_t i = 0; i + 3 <= indexCount; i += 3) {
    D3DXVECTOR3 corners[3];
    bool inside = true;
    for (int c = 0; c < 3; ++c) {
      const std::size_t index = level.m_Indices[i + static_cast<std::size_t>(c)];
      // An index beyond the vertices drops just its own triangle; the search goes on with the
      // next.
      if (index >= vertexCount) {
        inside = false;
        break;
      }
      D3DXVECTOR3 position;
      // With stride 24, vertex 3 starts at byte 72. Copying avoids reading floats through a byte
      // pointer.
      std::memcpy(&position, &vertices[index * stride], sizeof position);
      D3DXVec3TransformCoord(&corners[c], &position, &matrix);
    }
    if (!inside) continue;
    // Swapping the last two corners reverses the winding, so the triangle is tested from its other
    // side.
    const bool hit = reversed ? IntersectRayTriangle(origin, direction, corners[0], corners[2], corners[1])
                              : IntersectRayTriangle(origin, direction, corners[0], corners[1], corners[2]);
    if (hit) return true;
  }
  return false;
}
