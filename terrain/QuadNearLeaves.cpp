/*
 * Picks the leaves around the camera and gathers their triangles for one index buffer. The
 * constructor numbers the cells once. Each round then runs Collect, the AddRange calls and
 * FillIndexBuffer in that order, because Collect empties the ranges and FillIndexBuffer uses them
 * up. Leaves are matched by number alone, so the numbering here must follow the same node order as
 * the tree walk whose numbers reach AddRange.
 */
#include "terrain/QuadNearLeaves.h"

#include <algorithm>
#include <cstring>

#include "terrain/CellIndex.h"

CQuadNearLeaves::CQuadNearLeaves(std::uint8_t depth, std::uint16_t radius, float minX, float maxX, float maxZ,
                                 float minZ)
    : m_nDepth(depth),
      m_nLeafCount(1 << (2 * depth)),
      m_nSide(1 << depth),
      m_fCellWidth((maxX - minX) / static_cast<float>(1 << depth)),
      m_fCellDepth((maxZ - minZ) / static_cast<float>(1 << depth)),
      m_nRadius(radius),
      m_fMinX(minX),
      m_fMaxX(maxX),
      m_fMaxZ(maxZ),
      m_fMinZ(minZ) {
  m_CellNumber.assign(static_cast<std::size_t>(m_nLeafCount), 0);
  Number(0, 0, m_nSide);
  // (2R + 1)^2 cells around the eye, but never more than the grid holds.
  const std::size_t across = std::min<std::size_t>(2 * std::size_t{radius} + 1, static_cast<std::size_t>(m_nSide));
  // At depth 4 the side is 16: radius 2 gives 5 * 5 = 25 entries, while radius 20 stops at 16 * 16
  // = 256.
  m_nCapacity = across * across;
  m_Numbers.reserve(m_nCapacity);
  m_Ranges.reserve(m_nCapacity);
  m_Merged.reserve(m_nCapacity);
}

// Numbers the square of size cells at (x, z) and its quadrants in pre-order: the node first,
// then low column low row, high column low row, high column high row, low column high row.
void CQuadNearLeaves::Number(int x, int z, int size) {
  // At depth 1 the root takes 0 and the cells (0, 0), (1, 0), (1, 1), (0, 1) take 1, 2, 3, 4.
  const int number = m_nCounter++;
  if (size == 1) {
    m_CellNumber[static_cast<std::size_t>(x + z * m_nSide)] = static_cast<std::int16_t>(number);
    return;
  }
  const int half = size / 2;
  Number(x, z, half);
  Number(x + half, z, half);
  Number(x + half, z + half, half);
  Number(x, z + half, half);
}

void CQuadNearLeaves::Collect(const D3DXVECTOR3& eye) {
  m_nCameraCellX = TruncateToCell(eye.x - m_fMinX, m_fCellWidth);
  m_nCameraCellZ = TruncateToCell(m_fMaxZ - eye.z, m_fCellDepth);
  m_Numbers.clear();
  m_Ranges.clear();
  m_bCollected = true;
  // Rows outer, columns inner, limited to the grid (the cells outside contribute nothing).
  const long long r = m_nRadius;
  // With side 16, radius 2 and camera row 15 the rows are 13 to 15. An eye far off the grid puts
  // the first row past the last, and nothing is collected.
  const long long z0 = std::max(0LL, m_nCameraCellZ - r), z1 = std::min<long long>(m_nSide - 1, m_nCameraCellZ + r);
  const long long x0 = std::max(0LL, m_nCameraCellX - r), x1 = std::min<long long>(m_nSide - 1, m_nCameraCellX + r);
  for (long long z = z0; z <= z1; ++z)
    for (long long x = x0; x <= x1; ++x)
      m_Numbers.push_back(static_cast<std::uint16_t>(m_CellNumber[static_cast<std::size_t>(x + z * m_nSide)]));
}

bool CQuadNearLeaves::IsCollected(std::uint16_t number) const {
  return std::find(m_Numbers.begin(), m_Numbers.end(), number) != m_Numbers.end();
}

void CQuadNearLeaves::AddRange(std::uint16_t visitNumber, std::int32_t start, std::int32_t end) {
  if (m_Ranges.size() < m_nCapacity && IsCollected(visitNumber)) m_Ranges.push_back({start, end});
}

void CQuadNearLeaves::FillIndexBuffer(IDirect3DIndexBuffer9* ib, const std::uint16_t* indices, unsigned& outCount) {
  outCount = 0;
  m_Merged.clear();
  for (const ST_RANGE& range : m_Ranges) {
    // Only a range that starts where the previous one ended is joined: [0, 30), [30, 60), [90,
    // 120) become [0, 60), [90, 120).
    if (!m_Merged.empty() && m_Merged.back().end == range.start)
      m_Merged.back().end = range.end;
    else
      m_Merged.push_back(range);
  }
  m_Ranges.clear();
  m_bCollected = false;
  D3DINDEXBUFFER_DESC desc{};
  void* data = nullptr;
  if (ib == nullptr || FAILED(ib->GetDesc(&desc)) || FAILED(ib->Lock(0, 0, &data, 0))) return;
  const std::size_t capacity = desc.Size / sizeof(std::uint16_t);
  auto* out = static_cast<std::uint16_t*>(data);
  for (const ST_RANGE& range : m_Merged) {
    const std::size_t count = static_cast<std::size_t>(range.end - range.start);
    // outCount never exceeds capacity, so the subtraction cannot wrap; a smaller range further on
    // may still fit.
    if (count > capacity - outCount) continue;
    std::memcpy(out + outCount, indices + range.start, count * sizeof(std::uint16_t));
    outCount += static_cast<unsigned>(count);
  }
  ib->Unlock();
}
