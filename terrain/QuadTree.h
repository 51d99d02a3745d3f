#pragma once
// One pre-built piece of continent geometry (the ground or its mirror image) with a
// fixed-depth quadtree over it: loads its data file, owns the mesh's vertex buffer and an
// index buffer, asks its culling strategies about every node each frame, widens the visible
// set by the neighbour cells each leaf lists and, when asked, fills the index buffer with
// the triangles of the cells to draw. The continent's tree also feeds the face finder.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/D3D9.h"
#include "platform/D3DX9Math.h"
#include "terrain/QuadTreeData.h"

class CCulling;
class CCamera;
class CFindFace;
class CQuadNearLeaves;

class CQuadTree {
 public:
  // Throws a CGameException naming the file when it is malformed (see CQuadTreeData).
  CQuadTree(IDirect3DVertexBuffer9*& outVB, IDirect3DIndexBuffer9*& outIB, int& outVertexCount,
            std::string meshName, std::string fileName, std::uint8_t depth, CCulling** cullings,
            std::uint8_t cullingCount, std::string* cullingFiles, int nearRadius);
  ~CQuadTree();

  void MarkVisible(int& outTriangles, int& outVertexCount, bool fill);
  // Throws "Index out of range!" outside the grid.
  bool IsLeafVisible(unsigned x, unsigned z) const;

  // Read by the owner, the continent, the refinement and the world level.
  int m_nSide = 0;
  float m_fCellWidth = 0, m_fCellDepth = 0;
  float m_fMinX = 0, m_fMaxX = 0, m_fMaxZ = 0, m_fMinZ = 0;
  const ST_TERRAIN_VERTEX* m_pVertices = nullptr;
  int m_nVertexCount = 0;
  const std::uint16_t* m_pIndices = nullptr;
  int m_nIndexCount = 0;

  // The cell (column x from minX, row z from maxZ down) of a point, truncated; may lie
  // outside [0, S).
  int CellX(float x) const;
  int CellZ(float z) const;

 private:
  // (members as the implementation needs)
  CQuadTreeData m_Data;
};
