#pragma once
// The engine's answers to what the foundation asks of the layers above it (core/CoreHost.h):
// the emergency save of the running game and the ground height of the installed height map.
// CEngineHosts owns the one instance and installs it first.
#include "core/CoreHost.h"

class CEngineCoreHost final : public ICoreHost {
 public:
  // The running engine's emergency save (CEngine::EmergencySaveGame): "g_log" while a world
  // level exists; nothing without an engine.
  void EmergencySave() override;
  // The render layer's installed height map (iHeightMap); NO_TERRAIN_HEIGHT without one.
  float GetTerrainHeight(float x, float z) override;
};
