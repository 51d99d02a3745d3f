#include "terrain/BitSet.h"

void CBitSet::Resize(std::uint32_t bits) {
  m_nBitCount = bits;
  m_nByteCount = static_cast<std::uint32_t>((static_cast<std::uint64_t>(bits) + 7) / 8);
  m_Bits.assign(m_nByteCount, 0);
}

void CBitSet::Clear() {
  m_Bits.clear();
  m_Bits.shrink_to_fit();
  m_nBitCount = 0;
  m_nByteCount = 0;
}

bool CBitSet::Test(std::uint32_t k) const {
  return k < m_nBitCount && (m_Bits[k / 8] & (1u << (k % 8))) != 0;
}

void CBitSet::Set(std::uint32_t k, bool value) {
  if (k >= m_nBitCount) return;
  const auto mask = static_cast<std::uint8_t>(1u << (k % 8));
  if (value)
    m_Bits[k / 8] |= mask;
  else
    m_Bits[k / 8] &= static_cast<std::uint8_t>(~mask);
}
