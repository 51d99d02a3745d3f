#pragma once
// Where grass grows on the current continent: one bit per square world unit, row r at world
// z = maxZ - r downwards, bit c at world x = minX + c (the height map's extent). Read from a
// prepared file, or built from a presence mask refined by edge masks and saved.
#include <cstdint>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/Singleton.h"
#include "terrain/BitSetArray.h"

class CMapHeight;

class CGrassMap : public CGameObject, public CSingleton<CGrassMap> {
 public:
  CGrassMap();
  ~CGrassMap() noexcept(false) override;

  // Reads grassMapFile; when it is missing, builds the map from presenceMaskFile and the
  // "maskGrassCross%02d_%02d.bmp" masks and saves it beside the executable under
  // "Resource/Grass/". The height map must be loaded.
  void Build(const std::string& grassMapFile, const std::string& presenceMaskFile);

  // Grass at the world point; false outside the map.
  bool IsGrassAt(float x, float z) const;

  // The bits themselves (tests and tools fill them directly).
  CBitSetArray& GetMap() { return m_Map; }
  const CBitSetArray& GetMap() const { return m_Map; }

 private:
  CBitSetArray m_Map;
  CMapHeight* m_pMapHeight = nullptr;
};
