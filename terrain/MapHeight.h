#pragma once
// The ground height of the current continent: a grid of 16-bit samples every 5 world units,
// read from the continent's ".nmph" file, blended bilinearly. Installed as the iHeightMap
// instance while it holds samples.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "platform/D3DX9Math.h"
#include "render/iHeightMap.h"

class CMapHeight : public CSingleton<CMapHeight>, public iHeightMap {
 public:
  CMapHeight();
  ~CMapHeight() noexcept(false) override;

  // Reads name + ".nmph" through the file system, replacing the map held before, and
  // installs this map as the iHeightMap instance. A malformed file throws a CGameException
  // naming it and leaves the map as it was.
  void Load(const std::string& name);
  // Drops the samples; the map then answers OUTSIDE everywhere and is no longer installed.
  void Clear();

  float GetHeight(float x, float z) override;
  float GetHeight(const D3DXVECTOR3& point) { return GetHeight(point.x, point.z); }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override;
  float GetMinX() const { return m_fMinX; }

  std::uint32_t m_nCountX = 0;
  std::uint32_t m_nCountZ = 0;
  std::int32_t m_nOriginX = 0;
  std::int32_t m_nOriginZ = 0;
  float m_fMinX = 0, m_fMaxX = 0, m_fMinZ = 0, m_fMaxZ = 0;
  float m_fScale = 1, m_fOffset = 0;

 private:
  // Column i (x = x0 + 5 i) at [i * m_nCountZ, (i + 1) * m_nCountZ).
  std::vector<std::uint16_t> m_Samples;
  // Cell coordinates at or beyond these (or at or below -1) are outside; -1 without cells.
  double m_dCellLimitX = -1.0, m_dCellLimitZ = -1.0;
};
