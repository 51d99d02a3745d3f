#include "terrain/BitSetArray.h"

void CBitSetArray::Resize(std::uint32_t bitsPerRow, std::uint32_t rows) {
  m_Sets.assign(rows, CBitSet());
  for (CBitSet& row : m_Sets) row.Resize(bitsPerRow);
  m_nBitCount = bitsPerRow;
  m_nCount = rows;
}

void CBitSetArray::Clear() {
  m_Sets.clear();
  m_Sets.shrink_to_fit();
  m_nBitCount = 0;
  m_nCount = 0;
}

bool CBitSetArray::Test(std::uint32_t c, std::uint32_t r) const {
  return c < m_nBitCount && r < m_nCount && m_Sets[r].Test(c);
}

void CBitSetArray::Set(std::uint32_t c, std::uint32_t r, bool value) {
  if (c < m_nBitCount && r < m_nCount) m_Sets[r].Set(c, value);
}
