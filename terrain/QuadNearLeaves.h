#pragma once
// The leaves of a quadtree near the camera: every cell carries the pre-order number its leaf
// gets while the tree is walked (an inner node numbered before its children, children in
// quadrant order), Collect gathers the numbers of the cells within the radius around the
// eye's cell, the tree adds the index ranges of those leaves while it marks them, and
// FillIndexBuffer writes the gathered ranges, merged where they touch, into a buffer.
#include <cstdint>
#include <vector>

#include "platform/D3D9Resources.h"
#include "platform/D3DX9Math.h"

class CQuadNearLeaves {
 public:
  CQuadNearLeaves(std::uint8_t depth, std::uint16_t radius, float minX, float maxX, float maxZ, float minZ);

  void Collect(const D3DXVECTOR3& eye);
  // Adds a leaf's index range when its number was collected (and there is room).
  void AddRange(std::uint16_t visitNumber, std::int32_t start, std::int32_t end);
  // Writes the merged ranges of indices into ib; outCount = indices written. Ranges that
  // would not fit in the buffer are left out.
  void FillIndexBuffer(IDirect3DIndexBuffer9* ib, const std::uint16_t* indices, unsigned& outCount);

  // The pre-order number of the leaf of cell (x, z); x and z must lie inside the grid.
  std::int16_t GetCellNumber(int x, int z) const { return m_CellNumber[static_cast<std::size_t>(x + z * m_nSide)]; }
  const std::vector<std::uint16_t>& GetNumbers() const { return m_Numbers; }
  bool IsCollected() const { return m_bCollected; }
  int GetCameraCellX() const { return m_nCameraCellX; }
  int GetCameraCellZ() const { return m_nCameraCellZ; }

 private:
  struct ST_RANGE {
    std::int32_t start, end;
  };
  void Number(int x, int z, int size);
  bool IsCollected(std::uint16_t number) const;

  std::vector<std::int16_t> m_CellNumber;
  std::uint8_t m_nDepth;
  int m_nLeafCount;
  int m_nSide;
  int m_nCounter = 0;
  float m_fCellWidth, m_fCellDepth;
  std::uint16_t m_nRadius;
  std::vector<std::uint16_t> m_Numbers;  // capacity below
  float m_fMinX, m_fMaxX, m_fMaxZ, m_fMinZ;
  std::vector<ST_RANGE> m_Ranges;
  std::vector<ST_RANGE> m_Merged;
  std::size_t m_nCapacity;
  bool m_bCollected = false;
  int m_nCameraCellX = 0, m_nCameraCellZ = 0;
};
