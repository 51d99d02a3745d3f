#pragma once
// What the foundation asks of the layers above it: the game's emergency save when the game
// stops on an error (the exception filter, core/GameExceptionFilter.h) and the ground height
// that lays an object's footprint on the terrain (AlignToTerrain, core/UtilityFunctions.h).
// The engine implements it (engine/EngineCoreHost.h) and installs it first of its hosts in
// CHostSlot<ICoreHost>; tests and tools that align objects without the engine install a
// stand-in (tests/support/FakeCoreHost.h).
class ICoreHost {
 public:
  static constexpr const char* HOST_NAME = "core host (ICoreHost)";
  // The ground height where no terrain is loaded: objects stand at 0.
  static constexpr float NO_TERRAIN_HEIGHT = 0.0f;

  virtual ~ICoreHost() = default;

  // Saves the running game in an emergency (the save "g_log"); nothing when there is no game
  // to save. Runs inside the exception filter while the game fails: a save that fails too is
  // given up (the filter swallows anything it throws).
  virtual void EmergencySave() = 0;
  // The terrain height at world (x, z); NO_TERRAIN_HEIGHT while no terrain is loaded.
  virtual float GetTerrainHeight(float x, float z) = 0;
};
