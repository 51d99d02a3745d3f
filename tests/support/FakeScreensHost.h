#pragma once
// The screens host of tests that build screens by hand: it keeps the last clear colour given
// and counts a scene as the world level when it is the one the test set (none at first).
// Made, it installs itself in the screens' slot (replacing the host there); destroyed, it
// gives the slot back to the host it replaced.
#include "core/HostSlot.h"
#include "screens/ScreensHost.h"

class CFakeScreensHost final : public IScreensHost {
 public:
  CFakeScreensHost() = default;
  CFakeScreensHost(const CFakeScreensHost&) = delete;
  CFakeScreensHost& operator=(const CFakeScreensHost&) = delete;

  void SetClearColor(D3DCOLOR colour) override { m_dwClearColor = colour; }
  bool IsWorldLevel(CScene* scene) override { return scene != nullptr && scene == m_pWorldLevel; }

  D3DCOLOR m_dwClearColor = 0;
  CScene* m_pWorldLevel = nullptr;

 private:
  // Installs the host while it lives; the host it replaced comes back when it goes.
  CHostSlot<IScreensHost>::CScope m_Scope{this};
};
