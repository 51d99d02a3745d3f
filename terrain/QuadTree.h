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

#include "platform/D3D9Resources.h"
#include "platform/D3DX9Math.h"
#include "terrain/QuadTreeData.h"

class CCulling;
class CCamera;
class CFindFace;
class CQuadNearLeaves;

class CQuadTree {
 public:
  // Throws a CGameException naming the file when it is malformed (see CQuadTreeData).
  CQuadTree(IDirect3DVertexBuffer9*& outVB, IDirect3DIndexBuffer9*& outIB, int& outVertexCount, std::string meshName,
            std::string fileName, std::uint8_t depth, CCulling** cullings, std::uint8_t cullingCount,
            std::string* cullingFiles, int nearRadius);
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

  // The leaves near the camera (numbers and ranges of the last MarkVisible).
  CQuadNearLeaves* GetNearLeaves() const { return m_pNear.get(); }
  IDirect3DIndexBuffer9* GetIndexBuffer() const { return m_pIB; }
  // The pre-order number of the next node after the last walk (the walk's node count).
  std::uint16_t GetVisitCounter() const { return m_nVisitCounter; }
  // Whether this tree is one of the continents' mirror images, which the face finder never
  // sees.
  static bool IsReflectionFile(const std::string& fileName);

 private:
  struct ST_RANGE {
    std::int32_t start, end;
  };
  void LoadFile(std::uint8_t depth, std::string* cullingFiles);
  void CreateIndexBuffer();
  void Finish(int nearRadius);
  void MarkNode(ST_QUAD_NODE* node, unsigned level);
  void PropagateNeighbours();
  // Marks a leaf drawn and visible, and with fill adds its index range.
  void DrawLeaf(ST_QUAD_NODE& leaf);
  void FillRanges();
  void ReleaseBuffers();
  ST_QUAD_NODE*& Cell(std::vector<ST_QUAD_NODE*>& grid, int x, int z) {
    return grid[static_cast<std::size_t>(z * m_nSide + x)];
  }

  std::vector<bool> m_VisibleBits;  // [z * S + x]
  std::vector<ST_RANGE> m_Ranges;   // the ranges to fill, L at most
  std::uint8_t m_nDepth = 0;
  int m_nLeafCount = 0;
  std::string m_sFileName;
  int m_nFilledIndices = 0;
  CCulling** m_ppCullings = nullptr;
  std::uint8_t m_nCullings = 0;
  std::uint16_t m_nVisitCounter = 0;
  CCamera* m_pCamera = nullptr;
  IDirect3DIndexBuffer9* m_pIB = nullptr;
  IDirect3DVertexBuffer9* m_pVB = nullptr;
  CFindFace* m_pFindFace = nullptr;
  std::vector<ST_QUAD_NODE*> m_VisibleGrid;  // [z * S + x]
  std::vector<ST_QUAD_NODE*> m_LeafGrid;     // [z * S + x]
  std::unique_ptr<CQuadNearLeaves> m_pNear;
  bool m_bFill = false;
  CQuadTreeData m_Data;
};
