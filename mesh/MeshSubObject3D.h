#pragma once
// The placement of one model node inside a CMeshObject3D: the node, its pivot in world
// space, its own matrix, and one sub-object per child node.
#include <memory>
#include <vector>

#include "platform/D3DX9Math.h"
#include "render/RenderObject3D.h"

struct ST_GDL_NODE;

class CMeshSubObject3D : public CRenderObject3D {
 public:
  CMeshSubObject3D();
  ~CMeshSubObject3D() noexcept(false) override;

  // Sub-objects are drawn through their mesh object (RenderTree).
  void Render() override {}

  // Binds the node, copies its pivot, and builds a child per child node, recursively.
  void Init(ST_GDL_NODE* node);
  // The node at the frame and level, then the children's trees.
  void RenderTree(int frame, int lod);
  // Own matrix = matrix; world pivot = node pivot moved by it; the children likewise.
  void UpdateMatrix(const D3DXMATRIX& matrix);
  // Own translation y = terrain height at the world pivot + offset; children follow.
  void PlaceOnGround(float offset);

  ST_GDL_NODE* GetNode() const { return m_pNode; }
  const D3DXMATRIX& GetOwnMatrix() const { return m_mOwn; }
  const D3DXVECTOR3& GetWorldPivot() const { return m_vWorldPivot; }
  const std::vector<std::unique_ptr<CMeshSubObject3D>>& GetChildSubObjects() const { return m_SubChildren; }

 private:
  ST_GDL_NODE* m_pNode = nullptr;
  D3DXVECTOR3 m_vWorldPivot{0, 0, 0};
  D3DXMATRIX m_mOwn;
  std::vector<std::unique_ptr<CMeshSubObject3D>> m_SubChildren;
};
