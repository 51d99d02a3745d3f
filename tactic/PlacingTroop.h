#pragma once
// Puts both armies on their first cells at the battle's start: the hero's troops where
// TacticLevel:PlacingHeroTroop() says, the enemy's troops in the letter slots of
// TacticLevel.PlaceTroop in the order of TacticLevel.OrderPlace, each troop's creatures in
// the pattern TacticLevel.OffsUnit (mirrored for the enemy), then gives every creature a
// small random turn and size.
//
// The tables come from scripts and are checked: a troop of more than 10 creatures, more
// than 11 troops on a side, a missing or mistyped entry and a non-finite number stop the
// placing with a CGameException that names what is wrong. A creature whose cell lies outside
// the field, is closed or is already taken stands on the nearest free cell instead (the
// error log says so); only a field without a free cell left stops the placing.
#include <string>

#include "core/GameObject.h"
#include "script/Table.h"

class CTacticTroop;

class CPlacingTroop : public CGameObject {
 public:
  // The entries of TacticLevel.OrderPlace that name the enemy's slots.
  static constexpr int FIRST_ENEMY_SLOT = 11;
  static constexpr int LAST_ENEMY_SLOT = 20;
  // A slot whose uiTroop is at least this stays empty.
  static constexpr int EMPTY_SLOT = 900;

  // A side's troops: an array and its count.
  struct STroops {
    CTacticTroop* pTroops = nullptr;
    int nCount = 0;
  };

  CPlacingTroop(STroops heroTroops, STroops enemyTroops);
  ~CPlacingTroop() noexcept(false) override = default;

  // (dcol, drow) of the hero's side as the enemy's side uses it: (-dcol, -drow) for an even
  // dcol, (-dcol, -drow - 1) for an odd one.
  static void MirrorOffset(int& dcol, int& drow);

  STroops m_heroTroops;
  STroops m_enemyTroops;
  nScript::Table m_offsUnit;

 private:
  class CPlacingCells;

  void PlaceHeroTroops(CPlacingCells& cells);
  void PlaceEnemyTroops(CPlacingCells& cells);
  // Puts the troop's creatures around the head cell; the enemy's side mirrors the pattern.
  void PlaceTroop(CTacticTroop& troop, const nScript::Table& headPos, bool mirrored, const std::string& name,
                  CPlacingCells& cells);
  void RandomiseCreatures();
};
