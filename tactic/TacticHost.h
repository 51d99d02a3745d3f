#pragma once
// What the battle asks of the game around it: whether a creature is the player's hero (the
// damage rule lets the hero striking alone strike critically), the ends of a battle and the
// game menu (they leave the battle for other scenes), and the settings' automatic camera.
// The engine implements it (engine/EngineTacticHost.h) and installs it at start-up in
// CHostSlot<ITacticHost>; tests install a stand-in (tests/support/FakeTacticHost.h).
#include <string>

class CTacticCreature;
class CTacticLevel;

class ITacticHost {
 public:
  static constexpr const char* HOST_NAME = "tactic host (ITacticHost)";

  virtual ~ITacticHost() = default;
  // Whether the creature is the hero of the player's army; false for every other creature.
  virtual bool IsPlayerHero(const CTacticCreature* creature) const = 0;
  // The player's army is beaten: the level's defeat screen with that picture. The level is
  // that of the turn engine, null for a turn engine without one.
  virtual void Defeat(CTacticLevel* level, const std::string& picture) = 0;
  // The enemy is beaten and the hero has played his victory: the level's victory screen.
  virtual void Victory(CTacticLevel* level) = 0;
  // Escape in the player's turn with nothing to take back: the level's game menu.
  virtual void OpenGameMenu(CTacticLevel* level) = 0;
  // Whether the settings' automatic camera is on: the camera flies to the acting troop.
  virtual bool IsAutoCamera() const = 0;
};
