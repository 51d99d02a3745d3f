#pragma once
// A ".gdl" model: a tree of named nodes, each with a static or key-frame animated mesh
// block and material groups per level of detail, an optional root track and an optional
// pick box. Shared by name through the model cache (CMO3DManager), drawn by the mesh
// render objects.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mesh/GdlNode.h"
#include "platform/D3DX9Math.h"

// Load flags given with a model name.
enum E_GDL_LOAD_FLAGS : int {
  GDL_DEVICE_BUFFERS = 1,  // create index and vertex buffers (needed for drawing)
  GDL_KEEP_GEOMETRY = 2,   // keep a memory copy (needed for ray tests)
  GDL_NO_TEXTURES = 4,     // the effect or a layer supplies the textures
  GDL_HW_ANIMATION = 8,    // animated nodes blend on the device
};

class CGdlModel {
 public:
  // Loads name + ".gdl"; a missing or malformed file raises CGameException naming it.
  CGdlModel(const std::string& name, int loadFlags);
  ~CGdlModel();
  CGdlModel(const CGdlModel&) = delete;
  CGdlModel& operator=(const CGdlModel&) = delete;

  // Draws every node (depth first) at the frame and level of detail; the caller has set
  // the world transform and begun an effect pass.
  void Render(int frame, int lod);
  int GetFrameCount() const;
  int GetLodCount() const;
  int GetTriangleCount(int lod) const;
  int GetVertexCount() const;
  bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                    int frame) const;
  bool IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                            int frame) const;
  void OnLostDevice();
  void Reload();

  const std::string& GetName() const { return m_sName; }
  int GetLoadFlags() const { return m_nLoadFlags; }

  std::string m_sName;
  int m_nLoadFlags = 0;
  std::uint32_t m_nFileFlags = 0;
  std::vector<D3DXVECTOR3> m_Track;  // root positions per frame, already scaled by 2
  std::vector<std::unique_ptr<ST_GDL_NODE>> m_Nodes;  // the top-level nodes
  D3DXVECTOR3 m_vBoxCorners[8]{};  // corner 4 lies above corner 0
  std::int16_t m_BoxTriangles[12][3]{};
  int m_nRefCount = 0;  // kept by the model cache
};
