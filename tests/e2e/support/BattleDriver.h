#pragma once
// A player's hands in a battle of the running game: accepting an army's request, waiting
// out the opening flight, bringing the camera to a place with the camera keys, and playing
// whole battles by clicks and keys only: a plain strategy (strike what is in reach, else walk
// toward the nearest enemy, the hero staying back) or passing every turn. It reads the
// battle's state only to decide, as a player reads the screen; every act is an input event.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"

class CEngineHarness;
class CTacticAI;
class CTacticCreature;
class CTacticLevel;
class CTacticTroop;

// The middle of a creature's box in the world, where the cursor finds it most surely.
D3DXVECTOR3 BodyMiddle(const CTacticCreature* creature);
// The n-th of the points to aim at on a creature, in turn: up the middle of its box at
// half, seven tenths, eight and a half tenths and a third of its height. A near creature
// is hit on its mesh, and a four-legged one's box middle can lie under its belly, between
// its legs, for as long as its idle pose lasts.
D3DXVECTOR3 AimPoint(const CTacticCreature* creature, int n);
// The living creatures of every enemy troop.
std::vector<CTacticCreature*> LiveEnemies(CTacticAI* ai);
// The creatures of every troop's live list, both sides.
std::vector<CTacticCreature*> EveryLiveCreature(CTacticAI* ai);

// The start of every battle test: the dice seeded, the game started without the menu (with
// these files beside the content, by lower-case name), and the world map running. Fails the
// test when the map does not come.
void StartOnTheWorldMap(std::unique_ptr<CEngineHarness>& game, unsigned seed,
                        std::map<std::string, std::string> extraFiles = {});

// How a played battle ended.
enum class E_BATTLE_END { Victory, Defeat, Unfinished };

class CBattleDriver {
 public:
  explicit CBattleDriver(CEngineHarness& game) : m_Game(game) {}

  // The battle scene while it is current, and the battle's turn engine while it runs.
  CTacticLevel* Level() const;
  CTacticAI* AI() const;

  // The hero is set down in the circle of the army of that name (a shortcut through the
  // game's scripts), it asks for battle, and a click answers Fight. Fails the test when the
  // question does not come.
  void AcceptBattleOf(const std::string& army);
  // Where and how the hero stood when the last army asked for battle.
  D3DXVECTOR3 m_vHeroAtRequest{0, 0, 0};
  float m_fHeroYawAtRequest = 0.0f;

  // From an accepted request to the first player's turn: the loading strip fills and the
  // camera flies round the field.
  void RunOpening();

  // The pixel where the battle camera shows a world point, outside the bottom bar (and the
  // unit panel of the top right corner when asked); false when it is not on the screen.
  bool PixelOf(const D3DXVECTOR3& p, int& x, int& y, bool avoidPanel = false) const;
  // Unless the point shows clear of the bottom bar and the unit panel already, the camera
  // keys bring the camera where it does; false when they do not.
  bool BringCameraTo(const D3DXVECTOR3& p);

  // Plays the battle to its end screen: each turn of the player's troops strikes or shoots an
  // enemy it reaches, else walks toward the nearest enemy; the hero strikes only an enemy
  // that came into his reach and otherwise passes (Space). At most `rounds` rounds.
  E_BATTLE_END PlayPlainStrategy(int rounds = 30);
  // Passes every turn of the player's troops with Space, as a player who only skips.
  E_BATTLE_END PassEveryTurn(int rounds = 30);

  // The rounds the last played battle lasted, and what each of the player's turns did
  // ("round troop: act"), for a failure's message.
  int m_nRounds = 0;
  std::string m_sLog;

 private:
  // The camera keys are held until the camera looks at the point (within a few units) and
  // the camera rests; false when it does not get there.
  bool LookAt(const D3DXVECTOR3& p);
  // Runs until the player may act (true) or the battle ended (false, with `end` set).
  bool UntilPlayersTurn(E_BATTLE_END& end);
  // The acting troop strikes or shoots a creature of the enemy: true when the click started it.
  bool Strike(CTacticTroop* troop, CTacticCreature* enemy);
  // The acting troop walks to the reachable cell nearest the place: true when it walked.
  bool WalkToward(CTacticTroop* troop, const D3DXVECTOR3& place);
  // Space passes the acting troop's turn.
  bool Pass();
  // Runs until the acting troop's turn is over.
  bool RunTurnOut(CTacticTroop* troop);
  void Click(int x, int y);
  // The end screen that is up, or Unfinished.
  E_BATTLE_END EndShown() const;

  CEngineHarness& m_Game;
};

// The plain strategy from the battle's start (the opening may still be running) to its end
// screen; the whole-demo test uses it.
E_BATTLE_END PlayBattleWithPlainStrategy(CEngineHarness& game);
