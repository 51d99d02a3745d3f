/*
 * Owns a quadtree together with the buffer pointers and draw counts that go with it. Build has to
 * run first; then MarkVisible or FillNearIndices updates the counts, and GetBuffers hands them
 * out.
 */
#include "terrain/CulledObject.h"

#include "terrain/QuadNearLeaves.h"
#include "terrain/QuadTree.h"

CCulledObject::CCulledObject() = default;

CCulledObject::~CCulledObject() noexcept(false) = default;

void CCulledObject::Build() {
  std::string meshName, fileName;
  std::uint8_t depth = 0;
  CCulling** cullings = nullptr;
  std::uint8_t cullingCount = 0;
  std::string* cullingFiles = nullptr;
  int nearRadius = 0;
  // The description is pure virtual here, so Build must be called on a finished subclass object,
  // not from this class's constructor.
  GetDescription(meshName, fileName, depth, cullings, cullingCount, cullingFiles, nearRadius);
  m_pQuadTree = std::make_unique<CQuadTree>(m_pVB, m_pIB, m_nVertexCount, meshName, fileName, depth, cullings,
                                            cullingCount, cullingFiles, nearRadius);
}

void CCulledObject::MarkVisible(bool fill) {
  // Without a tree the counts keep their last values.
  if (m_pQuadTree != nullptr) m_pQuadTree->MarkVisible(m_nTriangles, m_nDrawVertices, fill);
}

void CCulledObject::GetBuffers(IDirect3DVertexBuffer9*& vb, IDirect3DIndexBuffer9*& ib, int& triangles,
                               int& vertices) const {
  vb = m_pVB;
  ib = m_pIB;
  triangles = m_nTriangles;
  vertices = m_nDrawVertices;
}

void CCulledObject::FillNearIndices() {
  if (m_pQuadTree == nullptr) return;
  unsigned count = 0;
  m_pQuadTree->GetNearLeaves()->FillIndexBuffer(m_pIB, m_pQuadTree->m_pIndices, count);
  // count is in indices, three per triangle: 36 indices make 12 triangles.
  m_nTriangles = static_cast<int>(count / 3);
  m_nDrawVertices = m_pQuadTree->m_nVertexCount;
}
