#include "terrain/GrassMap.h"

#include "terrain/MapHeight.h"

CGrassMap::CGrassMap() : m_pMapHeight(CSingleton<CMapHeight>::Instance()) {}

CGrassMap::~CGrassMap() noexcept(false) = default;

bool CGrassMap::IsGrassAt(float x, float z) const {
  // Truncated toward zero, as every user of the map asks; offsets past the int range are
  // outside anyway.
  const double dc = static_cast<double>(x) - m_pMapHeight->m_fMinX;
  const double dr = static_cast<double>(m_pMapHeight->m_fMaxZ) - z;
  if (!(dc > -1.0 && dr > -1.0) || dc >= 4294967296.0 || dr >= 4294967296.0) return false;
  return m_Map.Test(static_cast<std::uint32_t>(dc), static_cast<std::uint32_t>(dr));
}
