#pragma once
// The engine's answers to what the battle asks of the game around it (tactic/TacticHost.h):
// the player's hero is the hero creature of the running battle's turn engine; the ends of a
// battle and the game menu are the level's own scenes; the automatic camera is the
// settings' option. CEngineHosts owns the one instance and installs it.
#include "tactic/TacticHost.h"

class CEngineTacticHost final : public ITacticHost {
 public:
  // The running battle's hero creature (the first creature of the hero's troop); false
  // outside a battle.
  bool IsPlayerHero(const CTacticCreature* creature) const override;
  // The level's defeat and victory screens and its game menu; a turn engine without a level
  // has none to show.
  void Defeat(CTacticLevel* level, const std::string& picture) override;
  void Victory(CTacticLevel* level) override;
  void OpenGameMenu(CTacticLevel* level) override;
  // The settings' "AutoCamera"; off without settings.
  bool IsAutoCamera() const override;
};
