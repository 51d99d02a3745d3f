#pragma once
// The terrain height query that world-space objects place themselves with. The terrain's
// height map implements it and installs itself as the instance while a continent is
// loaded; without an instance every point is outside the map.
class iHeightMap {
 public:
  // The height that GetTerrainHeight gives outside the sampled area (or without a map).
  static constexpr float OUTSIDE = -10000.0f;

  virtual ~iHeightMap() = default;
  // The terrain height at (x, z), OUTSIDE beyond the map.
  virtual float GetHeight(float x, float z) = 0;

  static void SetInstance(iHeightMap* map) { s_pInstance = map; }
  static iHeightMap* GetInstance() { return s_pInstance; }
  // The installed map's height at (x, z), OUTSIDE when no map is installed.
  static float GetTerrainHeight(float x, float z) {
    return s_pInstance != nullptr ? s_pInstance->GetHeight(x, z) : OUTSIDE;
  }

 private:
  static inline iHeightMap* s_pInstance = nullptr;
};
