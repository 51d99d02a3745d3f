#pragma once
// The terrain host of tests that build terrain pieces by hand: it answers what the test set.
// Made, it installs itself in the terrain's slot (replacing the host there); destroyed, it
// gives the slot back to the host it replaced. No hero, no walking and no battle until the test says otherwise; an
// ambient sound manager handed back is deleted.
#include "core/HostSlot.h"
#include "sound/AmbientSoundManager.h"
#include "terrain/TerrainHost.h"

class CFakeTerrainHost final : public ITerrainHost {
 public:
  CFakeTerrainHost() = default;
  CFakeTerrainHost(const CFakeTerrainHost&) = delete;
  CFakeTerrainHost& operator=(const CFakeTerrainHost&) = delete;

  bool GetHeroPosition(D3DXVECTOR3& out) const override {
    if (m_bHero) out = m_vHero;
    return m_bHero;
  }
  bool IsHeroMoving() const override { return m_bHero && m_bMoving; }
  bool IsInBattle() const override { return m_bInBattle; }
  void ReleaseAmbientSound(NSound::AmbientSoundManager* manager) override {
    delete manager;
  }

  void PlaceHero(float x, float y, float z) {
    m_vHero = D3DXVECTOR3(x, y, z);
    m_bHero = true;
  }

  D3DXVECTOR3 m_vHero{0, 0, 0};
  bool m_bHero = false;
  bool m_bMoving = false;
  bool m_bInBattle = false;

 private:
  // Installs the host while it lives; the host it replaced comes back when it goes.
  CHostSlot<ITerrainHost>::CScope m_Scope{this};
};
