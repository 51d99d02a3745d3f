#pragma once
// The render host of tests that build cameras, camera moves and shadows by hand: it answers
// what the test set and counts the eyes it was asked to locate. Made, it installs itself in
// the render layer's slot; destroyed, it gives the slot back to the host it replaced, so
// that a test's own stand-in may live inside an environment's (CRenderTestEnv, the GUI
// fixture). No hero and no battle until the test says otherwise; the moving troop goes to
// (0, 0, 0).
#include "core/HostSlot.h"
#include "render/RenderHost.h"

class CFakeRenderHost final : public IRenderHost {
 public:
  CFakeRenderHost() = default;
  CFakeRenderHost(const CFakeRenderHost&) = delete;
  CFakeRenderHost& operator=(const CFakeRenderHost&) = delete;

  void LocateFace(const D3DXVECTOR3& eye) override {
    m_vLocated = eye;
    ++m_nLocated;
  }
  bool GetHeroRotation(D3DXVECTOR3& out) const override {
    if (m_bHero) out = m_vHeroRotation;
    return m_bHero;
  }
  D3DXVECTOR3 GetMovingTroopCell() const override { return m_vMovingTroopCell; }
  bool IsInBattle() const override { return m_bInBattle; }

  void TurnHero(float x, float y, float z) {
    m_vHeroRotation = D3DXVECTOR3(x, y, z);
    m_bHero = true;
  }

  D3DXVECTOR3 m_vLocated{0, 0, 0};
  int m_nLocated = 0;
  D3DXVECTOR3 m_vHeroRotation{0, 0, 0};
  bool m_bHero = false;
  D3DXVECTOR3 m_vMovingTroopCell{0, 0, 0};
  bool m_bInBattle = false;

 private:
  // Installs the host while it lives; the host it replaced comes back when it goes.
  CHostSlot<IRenderHost>::CScope m_Scope{this};
};
