#pragma once
// The mesh block of a model node: its index buffers per level of detail and its vertex
// data, kept in memory (load flag 2) and/or in device buffers (load flag 1). The static
// block and the animated blocks (tweened on the device, blended in effects, or processed
// in software) derive from it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"

class CGdlReader;
struct ST_MATERIAL;

// One level of detail's triangles.
struct ST_IND_BUF {
  std::uint32_t m_nTriangleCount = 0;
  std::vector<std::uint16_t> m_Indices;  // kept only under load flag 2
  IDirect3DIndexBuffer9* m_pBuffer = nullptr;  // only under load flag 1
  std::uint32_t m_nFilePosition = 0;  // where the indices lie in the file
};

struct ST_BASE_MESH {
  virtual ~ST_BASE_MESH();
  virtual void Load(CGdlReader& file, std::uint32_t frameCount, int loadFlags) {
    (void)file;
    (void)frameCount;
    (void)loadFlags;
  }
  // Binds index buffer lod (and the block's vertex streams in the subclasses).
  virtual void SetStreams(int frame, int lod);
  // True when the block has set up the material itself.
  virtual bool ApplyMaterial(const ST_MATERIAL& material, int frame) {
    (void)material;
    (void)frame;
    return false;
  }
  virtual void AfterDraw(int frame) { (void)frame; }
  virtual void OnLostDevice(int loadFlags);
  virtual void Reload(CGdlReader& file, int loadFlags) = 0;
  virtual bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                            int frame) const {
    (void)origin;
    (void)direction;
    (void)matrix;
    (void)frame;
    return false;
  }
  virtual bool IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                    const D3DXMATRIX& matrix, int frame) const {
    (void)origin;
    (void)direction;
    (void)matrix;
    (void)frame;
    return false;
  }

  // Whether the ray hits a triangle of the level over kept vertex records of the stride
  // whose first 12 bytes are the position, each moved by the matrix; reversed passes the
  // corners as a, c, b. False when the level or the vertices are not kept.
  static bool IntersectLevel(const ST_IND_BUF& level, const std::vector<std::uint8_t>& vertices, std::size_t stride,
                             const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                             bool reversed);

  std::vector<ST_IND_BUF> m_IndexBuffers;  // one per level of detail
  std::uint32_t m_nVertexCount = 0;
  std::vector<std::uint8_t> m_Vertices;  // kept vertex data (32-byte static vertices; uv of animated blocks)
  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
  std::uint32_t m_nVertexFilePosition = 0;
};
