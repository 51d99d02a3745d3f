#pragma once
// One node of a model: its name, pivot, mesh block, material groups per level of detail
// (group k draws with the block's index buffer k) and child nodes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mesh/GdlMeshBlock.h"
#include "mesh/Material.h"
#include "platform/D3DX9Math.h"

class CGdlReader;

struct ST_GDL_NODE {
  // Reads the node at the reader's position and its children (at most
  // nGdl::MAX_NODE_DEPTH deep): the block its frame count and the load flags choose, the
  // material groups (their textures unless load flag 4; an empty name means no texture).
  void Load(CGdlReader& file, int loadFlags, int depth);
  // Draws the node alone (not its children): frame clamped to its frame count - 1, level
  // to its group count - 1.
  void Render(int frame, int lod);

  // The subtree's device buffers around a device reset, depth first.
  void OnLostDevice(int loadFlags);
  void Reload(CGdlReader& file, int loadFlags);
  // The subtree's ray tests, depth first; the first hit answers.
  bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix, int frame,
                    bool reversed) const;

  std::string m_sName;
  D3DXVECTOR3 m_vPivot{0, 0, 0};
  std::uint32_t m_nFrameCount = 0;  // 0: a static node
  std::unique_ptr<ST_BASE_MESH> m_pMesh;
  std::vector<std::vector<ST_MATERIAL>> m_Groups;  // one group per level of detail
  std::vector<std::unique_ptr<ST_GDL_NODE>> m_Children;
};
