#pragma once
// A battle without a device for the turn engine's tests: the Lua state with the demo's rules,
// a battle screen GUIScene.TacticLevel whose functions record their calls in ScreenCalls, a
// hex field, troops made from fixture tables standing on chosen cells, and a turn engine
// that adopts them. The creatures are deleted with the environment (in a battle the level
// owns them).
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "script/TableGet.h"
#include "tactic/AroundGex.h"
#include "tactic/GexField.h"
#include "tactic/GexOffset.h"
#include "tactic/MovingTroop.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"
#include "tactic/TimeLine.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/tactic/TroopTestEnv.h"

// The battle screen and the texts of the banner. TacticAI.EnemyTurn answers NextAnswer
// (a table, or any value) and counts its calls in EnemyCalls with its arguments.
inline const char* const kTacticAITestScreen = R"(
TacticLevel = TacticLevel or {}
TacticLevel.CurrentTroop = TacticLevel.CurrentTroop or {}
LocalTexts = LocalTexts or {}
LocalTexts.tTurnT = "Turn"
LocalTexts.tTurnEnemyT = "Enemy"
LocalTexts.tTurnFriendT = "Yours"
ScreenCalls = {}
local function Note(text) ScreenCalls[#ScreenCalls + 1] = text end
GUIScene = GUIScene or {}
GUIScene.TacticLevel = {
  Update = function(self) Note("Update") end,
  NextTroop = function(self, name, qn) Note("NextTroop " .. name .. " " .. qn) end,
  SetNumTurn = function(self, n) Note("SetNumTurn " .. n) end,
  Hide = function(self) Note("Hide") end,
}
function ScreenLog() return table.concat(ScreenCalls, ";") end
EnemyCalls = 0
EnemyArgs = ""
NextAnswer = { w = 0, num = 0 }
TacticAI.EnemyTurn = function(self, engine, total, index)
  EnemyCalls = EnemyCalls + 1
  EnemyArgs = tostring(self == TacticAI) .. " " .. type(engine) .. " " .. total .. " " .. index
  return NextAnswer
end
)";

// One troop: its table expression and the cells (column, row) of its creatures.
struct ST_AI_TEST_TROOP {
  std::string table;
  std::vector<std::pair<int, int>> cells;
  char letter = 0;
};

class CTacticAITestEnv {
 public:
  explicit CTacticAITestEnv(float radius = 60.0f) {
    m_Lua.Run(ContentFile("tacticAI.lua").c_str());
    m_Lua.Run(ContentFile("TacticLevel.lua").c_str());
    m_Lua.Run(kTroopTestFixtures);
    m_Lua.Run(kTacticAITestScreen);
    RegisterTacticAIClass();
    RegisterTacticCreatureClass();
    m_fRadius = radius;
    CSingleton<CGexField>::Instance()->InitCells(0.0f, 0.0f, 0.0f, radius, {});
    CAroundGex::BuildTable();
  }
  ~CTacticAITestEnv() {
    DropEngine();
    KillSingleton<CMovingTroop>();
    KillSingleton<CTimeLine>();
    CAroundGex::FreeTable();
    KillSingleton<CGexField>();
  }
  CTacticAITestEnv(const CTacticAITestEnv&) = delete;
  CTacticAITestEnv& operator=(const CTacticAITestEnv&) = delete;

  // The engine over the two sides, started (turn order, targets, screen), in TP_OPENING.
  CTacticAI& Start(const std::vector<ST_AI_TEST_TROOP>& hero, const std::vector<ST_AI_TEST_TROOP>& enemy,
                   int enemySide = 1) {
    DropEngine();
    m_pEngine = std::make_unique<CTacticAI>();
    auto heroTroops = MakeSide(0, hero);
    auto enemyTroops = MakeSide(enemySide, enemy);
    m_pEngine->AdoptTroops(std::move(heroTroops), static_cast<int>(hero.size()), std::move(enemyTroops),
                           static_cast<int>(enemy.size()));
    m_pEngine->m_pMovingTroop = CSingleton<CMovingTroop>::Instance();
    m_pEngine->m_pMovingTroop->InitPlanning();
    m_pEngine->StartTurns();
    return *m_pEngine;
  }

  void DropEngine() {
    if (m_pEngine == nullptr) return;
    for (int i = 0; i < m_pEngine->GetTotalTroopCount(); ++i) {
      CTacticTroop& troop = *m_pEngine->TroopAt(i);
      for (CTacticCreature* creature : troop.m_live) delete creature;
      for (CTacticCreature* creature : troop.m_dead) delete creature;
      troop.m_live.Clear();
      troop.m_dead.clear();
    }
    m_pEngine.reset();
    // A fresh field: no cell remembers a deleted creature.
    KillSingleton<CMovingTroop>();
    KillSingleton<CTimeLine>();
    CSingleton<CGexField>::Instance()->InitCells(0.0f, 0.0f, 0.0f, m_fRadius, {});
    CAroundGex::BuildTable();
  }

  std::string ScreenLog() { return m_Lua.Eval("ScreenLog()"); }

  CScriptEnv m_Lua;
  std::unique_ptr<CTacticAI> m_pEngine;
  float m_fRadius = 60.0f;

 private:
  std::unique_ptr<CTacticTroop[]> MakeSide(int side, const std::vector<ST_AI_TEST_TROOP>& troops) {
    auto made = std::make_unique<CTacticTroop[]>(troops.size());
    for (std::size_t i = 0; i < troops.size(); ++i) {
      m_Lua.Run(("TroopUnderTest = " + troops[i].table).c_str());
      nScript::Table table("TroopUnderTest");
      CTacticTroop& troop = made[i];
      troop.Init(table, static_cast<int>(i), side);
      if (troops[i].letter != 0) troop.SetPlaceLetter(troops[i].letter);
      CGexField* field = CSingleton<CGexField>::m_instance;
      for (std::size_t k = 0; k < troop.m_live.GetCount() && k < troops[i].cells.size(); ++k) {
        const int cell = GexCellIndex(troops[i].cells[k].first, troops[i].cells[k].second);
        CTacticCreature* creature = troop.m_live[k];
        creature->SetCell(cell);
        creature->m_vPosition = D3DXVECTOR3(field->GetCell(cell).x, 0.0f, field->GetCell(cell).z);
      }
    }
    return made;
  }
};
