/*
 * Mirrors a model's node tree with sub-objects that hold a matrix and a world pivot; the nodes are
 * only pointed to and must outlive them. Init comes first, then UpdateMatrix, and PlaceOnGround
 * last, because it looks up the terrain under the pivot that UpdateMatrix moved.
 */
#include "mesh/MeshSubObject3D.h"

#include "mesh/GdlNode.h"
#include "render/iHeightMap.h"

CMeshSubObject3D::CMeshSubObject3D() { D3DXMatrixIdentity(&m_mOwn); }

CMeshSubObject3D::~CMeshSubObject3D() noexcept(false) = default;

void CMeshSubObject3D::Init(ST_GDL_NODE* node) {
  m_pNode = node;
  m_vWorldPivot = node->m_vPivot;
  m_SubChildren.clear();
  m_SubChildren.reserve(node->m_Children.size());
  for (const auto& child : node->m_Children) {
    m_SubChildren.push_back(std::make_unique<CMeshSubObject3D>());
    m_SubChildren.back()->Init(child.get());
  }
}

void CMeshSubObject3D::RenderTree(int frame, int lod) {
  if (m_pNode != nullptr) m_pNode->Render(frame, lod);
  for (auto& child : m_SubChildren) child->RenderTree(frame, lod);
}

void CMeshSubObject3D::UpdateMatrix(const D3DXMATRIX& matrix) {
  m_mOwn = matrix;
  if (m_pNode != nullptr) D3DXVec3TransformCoord(&m_vWorldPivot, &m_pNode->m_vPivot, &matrix);
  for (auto& child : m_SubChildren) child->UpdateMatrix(matrix);
}

void CMeshSubObject3D::PlaceOnGround(float offset) {
  // Replaces the height instead of adding to it: terrain 12 and offset 0.5 give 12.5 whatever y
  // was before.
  m_mOwn._42 = iHeightMap::GetTerrainHeight(m_vWorldPivot.x, m_vWorldPivot.z) + offset;
  for (auto& child : m_SubChildren) child->UpdateMatrix(m_mOwn);
}
