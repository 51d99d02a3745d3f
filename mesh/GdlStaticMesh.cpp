#include "mesh/GdlStaticMesh.h"

#include "mesh/GdlBuffers.h"
#include "mesh/GdlLayout.h"
#include "mesh/GdlModel.h"
#include "mesh/GdlReader.h"
#include "render/RenderDevice.h"

void ST_STATIC_MESH::Load(CGdlReader& file, std::uint32_t /*frameCount*/, int loadFlags) {
  const bool keep = (loadFlags & GDL_KEEP_GEOMETRY) != 0;
  nGdl::ReadIndexLevels(file, keep, m_IndexBuffers);
  m_nVertexCount = nGdl::ReadVertexRun(file, nGdl::STATIC_VERTEX_BYTES, keep, m_Vertices, m_nVertexFilePosition);
  nGdl::CheckIndexValues(file, m_IndexBuffers, m_nVertexCount);
  if ((loadFlags & GDL_DEVICE_BUFFERS) != 0) CreateBuffers(file);
}

void ST_STATIC_MESH::CreateBuffers(const CGdlReader& file) {
  for (ST_IND_BUF& level : m_IndexBuffers) {
    nGdl::ReleaseBuffer(level.m_pBuffer);
    const std::size_t bytes = std::size_t{level.m_nTriangleCount} * 6;
    const std::uint8_t* data = !level.m_Indices.empty()
                                   ? reinterpret_cast<const std::uint8_t*>(level.m_Indices.data())
                                   : file.At(level.m_nFilePosition, bytes);
    level.m_pBuffer = nGdl::CreateFilledIndexBuffer(data, bytes, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
  }
  nGdl::ReleaseBuffer(m_pVertexBuffer);
  const std::size_t bytes = std::size_t{m_nVertexCount} * nGdl::STATIC_VERTEX_BYTES;
  const std::uint8_t* data = !m_Vertices.empty() ? m_Vertices.data() : file.At(m_nVertexFilePosition, bytes);
  m_pVertexBuffer = nGdl::CreateFilledVertexBuffer(data, bytes, D3DUSAGE_WRITEONLY, FVF, D3DPOOL_DEFAULT);
}

void ST_STATIC_MESH::SetStreams(int frame, int lod) {
  ST_BASE_MESH::SetStreams(frame, lod);
  // The format is set here rather than trusted to be left on the device: other objects
  // (text, sprites, quads) leave their own formats behind.
  g_pD3DDevice->SetFVF(FVF);
  g_pD3DDevice->SetStreamSource(0, m_pVertexBuffer, 0, static_cast<UINT>(nGdl::STATIC_VERTEX_BYTES));
}

void ST_STATIC_MESH::OnLostDevice(int loadFlags) {
  if ((loadFlags & GDL_DEVICE_BUFFERS) == 0) return;
  ST_BASE_MESH::OnLostDevice(loadFlags);
  nGdl::ReleaseBuffer(m_pVertexBuffer);
}

void ST_STATIC_MESH::Reload(CGdlReader& file, int loadFlags) {
  if ((loadFlags & GDL_DEVICE_BUFFERS) == 0) return;
  // Data not kept is read again from the file, which must still fit the block.
  if ((loadFlags & GDL_KEEP_GEOMETRY) == 0) nGdl::CheckIndexValues(file, m_IndexBuffers, m_nVertexCount);
  CreateBuffers(file);
}

bool ST_STATIC_MESH::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                                  int /*frame*/) const {
  if (m_IndexBuffers.empty()) return false;
  return IntersectLevel(m_IndexBuffers.back(), m_Vertices, nGdl::STATIC_VERTEX_BYTES, origin, direction, matrix,
                        false);
}

bool ST_STATIC_MESH::IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                          const D3DXMATRIX& matrix, int /*frame*/) const {
  if (m_IndexBuffers.empty()) return false;
  return IntersectLevel(m_IndexBuffers.back(), m_Vertices, nGdl::STATIC_VERTEX_BYTES, origin, direction, matrix,
                        true);
}
