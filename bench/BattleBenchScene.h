#pragma once
// What the battle benchmarks stand on: the world content scene (an 800 x 600 offscreen
// device over the build's demo content, a Lua state, flat ground), the battle's scripts and
// the demo's units, a hex field of radius 60 at the origin with its neighbour table and its
// time line, and troops of demo creatures made from the Lua unit tables (each creature
// loads its skinned clips, its shadow, its health bar and, when it shoots, its arrow).
// Objects the creatures hand to the level (arrows, particle systems, rising numbers) are kept
// in a scene of the benchmark's; the creatures and troops go before the device.
#include <memory>
#include <string>
#include <vector>

#include "bench/WorldContentScene.h"
#include "core/Scene.h"
#include "core/Singleton.h"
#include "tactic/AroundGex.h"
#include "tactic/BarrierParser.h"
#include "tactic/GexField.h"
#include "tactic/PlacingTroop.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticHooks.h"
#include "tactic/TacticTroop.h"
#include "tactic/TimeLine.h"

namespace nBench {

constexpr float BATTLE_FIELD_RADIUS = 60.0f;

// BenchTroop(unit, n): a troop table of n creatures of the unit, each with its own copy of
// the unit's battle params.
inline const char* const kBattleBenchTroops = R"(
LocalTexts = LocalTexts or {}
LocalTexts.tCriticalHit = LocalTexts.tCriticalHit or "Critical"
local function BenchCopy(t)
  local c = {}
  for k, v in pairs(t) do c[k] = v end
  return c
end
function BenchTroop(unit, n)
  local t = { Unit = unit, BattleParams = BenchCopy(Unit[unit].BattleParams), Units = {} }
  for i = 1, n do t.Units[i] = { BattleParams = BenchCopy(Unit[unit].BattleParams) } end
  return t
end
)";

class CBattleBenchScene {
 public:
  CBattleBenchScene() {
    SetBattleScene(&m_Scene);
    m_Content.Lua().DoFile("Units");
    m_Content.Lua().DoFile("TacticLevel");
    m_Content.Lua().DoFile("tacticAI");
    m_Content.Lua().DoString(kBattleBenchTroops);
    m_pField = CSingleton<CGexField>::Instance();
    m_pField->InitCells(0.0f, 0.0f, 0.0f, BATTLE_FIELD_RADIUS, {});
    CAroundGex::BuildTable();
    CSingleton<CTimeLine>::Instance();
  }
  ~CBattleBenchScene() {
    for (auto& side : m_Sides) {
      for (int i = 0; i < side.second; ++i) {
        CTacticTroop& troop = side.first[static_cast<std::size_t>(i)];
        for (CTacticCreature* creature : troop.m_live) delete creature;
        for (CTacticCreature* creature : troop.m_dead) delete creature;
        troop.m_live.Clear();
        troop.m_dead.clear();
      }
    }
    m_Sides.clear();
    m_Scene.DeleteOwnedObjects();
    KillSingleton<CTimeLine>();
    CAroundGex::FreeTable();
    KillSingleton<CGexField>();
    SetBattleScene(nullptr);
  }
  CBattleBenchScene(const CBattleBenchScene&) = delete;
  CBattleBenchScene& operator=(const CBattleBenchScene&) = delete;

  // A side of troops, one per {unit, count}.
  CPlacingTroop::STroops MakeSide(int side, const std::vector<std::pair<std::string, int>>& troops) {
    const int count = static_cast<int>(troops.size());
    m_Sides.emplace_back(std::make_unique<CTacticTroop[]>(troops.size()), count);
    CTacticTroop* made = m_Sides.back().first.get();
    for (int i = 0; i < count; ++i) {
      const auto& troop = troops[static_cast<std::size_t>(i)];
      m_Content.Lua().DoString(
          ("BenchTroopTable = BenchTroop('" + troop.first + "', " + std::to_string(troop.second) + ")").c_str());
      nScript::Table table("BenchTroopTable");
      made[i].Init(table, i, side);
    }
    return {made, count};
  }

  // Every creature of every side, in the order they were made.
  std::vector<CTacticCreature*> Creatures() const {
    std::vector<CTacticCreature*> all;
    for (const auto& side : m_Sides)
      for (int i = 0; i < side.second; ++i)
        for (CTacticCreature* creature : side.first[static_cast<std::size_t>(i)].m_live) all.push_back(creature);
    return all;
  }

  CWorldContentScene& Content() { return m_Content; }
  CGexField* Field() const { return m_pField; }
  CTimeLine* TimeLine() const { return CTimeLine::m_instance; }

 private:
  // The scene that takes what the creatures hand to the level (arrows, particle systems,
  // rising numbers).
  CScene m_Scene;
  CWorldContentScene m_Content;
  CGexField* m_pField = nullptr;
  std::vector<std::pair<std::unique_ptr<CTacticTroop[]>, int>> m_Sides;
};

}  // namespace nBench
