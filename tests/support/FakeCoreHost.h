#pragma once
// The core host of tests and tools that run core pieces without the engine: it counts the
// emergency saves (and runs what the test gives it for one) and answers the terrain heights
// the test set, NO_TERRAIN_HEIGHT everywhere until then. Made, it installs itself in the core's
// slot; destroyed, it gives the slot back to the host it replaced, so that a test's own
// stand-in may live inside an environment's.
#include <functional>

#include "core/CoreHost.h"
#include "core/HostSlot.h"

class CFakeCoreHost final : public ICoreHost {
 public:
  CFakeCoreHost() = default;
  CFakeCoreHost(const CFakeCoreHost&) = delete;
  CFakeCoreHost& operator=(const CFakeCoreHost&) = delete;

  void EmergencySave() override {
    ++emergencySaves;
    if (onSave) onSave();
  }
  float GetTerrainHeight(float x, float z) override { return terrain ? terrain(x, z) : NO_TERRAIN_HEIGHT; }

  int emergencySaves = 0;
  std::function<void()> onSave;
  std::function<float(float x, float z)> terrain;

 private:
  // Installs the host while it lives; the host it replaced comes back when it goes.
  CHostSlot<ICoreHost>::CScope m_Scope{this};
};
