#pragma once
// The owner of one continent piece's quadtree: the subclass describes the data files, the
// depth and the culling strategies, Build makes the tree from that description, and the
// per-frame marking and the buffers it fills pass through here.
#include <cstdint>
#include <memory>
#include <string>

#include "core/GameObject.h"
#include "platform/D3D9Resources.h"

class CCulling;
class CQuadTree;

class CCulledObject : public CGameObject {
 public:
  CCulledObject();
  ~CCulledObject() noexcept(false) override;

  virtual void GetDescription(std::string& meshName, std::string& fileName, std::uint8_t& depth, CCulling**& cullings,
                              std::uint8_t& cullingCount, std::string*& cullingFiles, int& nearRadius) = 0;

  // Creates the tree from the description (throws what the tree throws).
  void Build();
  void MarkVisible(bool fill);
  void GetBuffers(IDirect3DVertexBuffer9*& vb, IDirect3DIndexBuffer9*& ib, int& triangles, int& vertices) const;
  // Fills the tree's index buffer with the triangles of the leaves near the camera.
  void FillNearIndices();

  std::unique_ptr<CQuadTree> m_pQuadTree;
  IDirect3DVertexBuffer9* m_pVB = nullptr;
  IDirect3DIndexBuffer9* m_pIB = nullptr;
  int m_nVertexCount = 0;
  int m_nTriangles = 0;
  int m_nDrawVertices = 0;
};
