#pragma once
// The terrain height query that world-space objects place themselves with. The terrain's
// height map implements it and installs itself as the instance while a continent is
// loaded; without an instance every point is outside the map.
//
// The installed map is also the ground that core's alignment of objects asks the engine's
// core host for (engine/EngineCoreHost.h); the shadow and object cells lay their grids over
// the installed map's extent.
class iHeightMap {
 public:
  // The height that GetTerrainHeight gives outside the sampled area (or without a map).
  static constexpr float OUTSIDE = -10000.0f;

  virtual ~iHeightMap() noexcept(false) = default;
  // The terrain height at (x, z), OUTSIDE beyond the map.
  virtual float GetHeight(float x, float z) = 0;
  // The sampled area in x and z; false when the map covers nothing.
  virtual bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) = 0;

  // Installs the map (null removes it).
  static void SetInstance(iHeightMap* map) { s_pInstance = map; }
  static iHeightMap* GetInstance() { return s_pInstance; }
  // The installed map's height at (x, z), OUTSIDE when no map is installed.
  static float GetTerrainHeight(float x, float z) {
    return s_pInstance != nullptr ? s_pInstance->GetHeight(x, z) : OUTSIDE;
  }
  // The installed map's extent; false without a map.
  static bool GetMapExtent(float& minX, float& maxX, float& minZ, float& maxZ) {
    return s_pInstance != nullptr && s_pInstance->GetExtent(minX, maxX, minZ, maxZ);
  }

 private:
  static inline iHeightMap* s_pInstance = nullptr;
};
