#pragma once
// A two-dimensional array of cells addressed by (column, row), stored column by column
// with one spare column and one spare row: Resize(w, h) allocates (w + 1) x (h + 1) cells
// and cell (column, row) is element (column + 1) x (h + 1) + row. At answers only for
// cells inside 0 <= column < w, 0 <= row < h and gives null elsewhere, so callers that
// compute cells from world positions beyond the area never touch foreign storage.
#include <cstddef>
#include <memory>

template <class T>
class CArray2D {
 public:
  // Replaces the array; the new cells are value-initialised.
  void Resize(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    m_nCount = static_cast<std::size_t>(width + 1) * static_cast<std::size_t>(height + 1);
    m_pData = std::make_unique<T[]>(m_nCount);
    m_nWidth = width;
    m_nHeight = height;
    m_nBase = height + 1;
    m_nStride = height + 1;
  }

  // The cell at (column, row), or null outside the array's columns and rows.
  T* At(int column, int row) {
    if (column < 0 || row < 0 || column >= m_nWidth || row >= m_nHeight) return nullptr;
    return &m_pData[static_cast<std::size_t>(column) * m_nStride + m_nBase + row];
  }

  // Every stored cell, for walks that do not care about the layout.
  T* Data() { return m_pData.get(); }
  std::size_t Count() const { return m_nCount; }
  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }

 private:
  std::unique_ptr<T[]> m_pData;
  std::size_t m_nCount = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nBase = 0;
  int m_nStride = 0;
};
