#pragma once
// A battle without a device for the troop tests: a Lua state with the demo's battle rules
// and placing tables, a hex field, and troops made from fixture troop tables. The creatures
// the troops make are deleted with the environment (in a battle the scene owns them).
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "tactic/AroundGex.h"
#include "tactic/BarrierParser.h"
#include "tactic/GexField.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeCoreHost.h"
#include "tests/tactic/TroopFixtureScript.h"


class CTroopTestEnv {
 public:
  explicit CTroopTestEnv(float radius = 60.0f, const std::vector<ST_BARRIER_PAIR>& barrier = {}) {
    m_Lua.Run(ContentFile("tacticAI.lua").c_str());
    m_Lua.Run(ContentFile("TacticLevel.lua").c_str());
    m_Lua.Run(kTroopTestFixtures);
    CSingleton<CGexField>::Instance()->InitCells(0.0f, 0.0f, 0.0f, radius, barrier);
    CAroundGex::BuildTable();
  }
  ~CTroopTestEnv() {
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
    CAroundGex::FreeTable();
    KillSingleton<CGexField>();
  }
  CTroopTestEnv(const CTroopTestEnv&) = delete;
  CTroopTestEnv& operator=(const CTroopTestEnv&) = delete;

  // A side of troops made from the Lua expressions (each gives a troop table).
  CTacticTroop* MakeSide(int side, const std::vector<std::string>& troopTables) {
    const int count = static_cast<int>(troopTables.size());
    m_Sides.emplace_back(std::make_unique<CTacticTroop[]>(troopTables.size()), count);
    CTacticTroop* troops = m_Sides.back().first.get();
    for (int i = 0; i < count; ++i) {
      m_Lua.Run(("TroopUnderTest = " + troopTables[static_cast<std::size_t>(i)]).c_str());
      nScript::Table table("TroopUnderTest");
      troops[i].Init(table, i, side);
    }
    return troops;
  }

  // No terrain under the battle: bodies lie flat at height 0 (the first member: the last to
  // go).
  CFakeCoreHost m_Ground;
  CScriptEnv m_Lua;
  std::vector<std::pair<std::unique_ptr<CTacticTroop[]>, int>> m_Sides;
};
