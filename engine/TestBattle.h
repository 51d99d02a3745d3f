#pragma once
// The battle ground of a test scene: until the tactical level exists, the test scene that
// has a field Battle lays the hex field on the continent and places both armies on it, so
// that the field, the creatures, their bars and their moves can be seen and played with.
//   Battle = {
//     Centre = {x, z},   the field's centre on the continent
//     Radius = r,        the field's radius (world units)
//     Grid = true,       the cell outlines shown
//     Hero = {troop, ...}, Enemy = {troop, ...}: the two armies' troop tables
//       ({Unit = name, Units = {{BattleParams = {...}}, ...}, BattleParams = {...}})
//   }
// The battle's table and rules come from the scripts "TacticLevel" and "tacticAI", run first; the troops are placed by
// TacticLevel's placing tables; the creatures join the scene. The
// cells a troop of the hero's side can reach (CTacticTroop::UpdateTargets) glow as the
// battle shows them.
#include <memory>

#include "script/Table.h"

class CCollector;
class CGexField;
class CRenderObject;
class CScene;
class CTacticCreature;
class CTacticTroop;
class ViewMove;

class CTestBattle {
 public:
  // Lays the field and places the armies of the table; the scene must show the continent.
  CTestBattle(CScene* scene, const nScript::Table& battle);
  // Deletes the troops, the neighbour table and the field. The creatures are the scene's:
  // it deletes them before this.
  ~CTestBattle();
  CTestBattle(const CTestBattle&) = delete;
  CTestBattle& operator=(const CTestBattle&) = delete;

  CGexField* GetField() const { return m_pField; }
  ViewMove* GetMoveMarks() const { return m_pMoves; }
  // The troops of a side (0 the hero's, 1 the enemy's).
  int GetTroopCount(int side) const { return m_nTroops[side]; }
  CTacticTroop& GetTroop(int side, int index) const;

 private:
  void MakeSide(int side, const nScript::Table& troops);

  CScene* m_pScene;
  CGexField* m_pField = nullptr;
  ViewMove* m_pMoves = nullptr;
  // Each side's troops in one array, as the placing takes them.
  std::unique_ptr<CTacticTroop[]> m_Troops[2];
  int m_nTroops[2] = {0, 0};
  static inline CTestBattle* s_pCurrent = nullptr;
};
