#pragma once
// The tactic host of tests that run battle pieces by hand: it records the ends of a battle
// and the game menus asked for, and answers what the test set. Made, it installs itself in
// the tactic's slot (replacing the host there); destroyed, it takes itself out. No creature
// is the player's hero and the automatic camera is off until the test says otherwise.
#include <string>
#include <vector>

#include "core/HostSlot.h"
#include "tactic/TacticHost.h"

class CFakeTacticHost final : public ITacticHost {
 public:
  CFakeTacticHost() { CHostSlot<ITacticHost>::Install(this); }
  ~CFakeTacticHost() override { CHostSlot<ITacticHost>::Remove(this); }
  CFakeTacticHost(const CFakeTacticHost&) = delete;
  CFakeTacticHost& operator=(const CFakeTacticHost&) = delete;

  bool IsPlayerHero(const CTacticCreature* creature) const override {
    return creature != nullptr && creature == m_pHero;
  }
  void Defeat(CTacticLevel* /*level*/, const std::string& picture) override { m_Defeats.push_back(picture); }
  void Victory(CTacticLevel* /*level*/) override { ++m_nVictories; }
  void OpenGameMenu(CTacticLevel* /*level*/) override { ++m_nGameMenus; }
  bool IsAutoCamera() const override { return m_bAutoCamera; }

  const CTacticCreature* m_pHero = nullptr;
  bool m_bAutoCamera = false;
  std::vector<std::string> m_Defeats;  // the pictures, in order
  int m_nVictories = 0;
  int m_nGameMenus = 0;
};
