// Fuzzes the battle's Lua methods with hostile calls: the input decodes into a sequence of
// steps over a small battle set up without a device (a hex field, a turn engine over two
// hero and two enemy troops of creatures without figures, and the tactical level holding
// the engine). A step calls a method of "TacticCreature", of the turn engine or of the level
// (or the global Kill) on any value as self (a live object of the class or of another class,
// nil, a number, a table) with arguments from a list of hostile values (nil, booleans, NaN,
// the infinities, huge and negative numbers, strings, tables, functions, numbers taken from
// the input), or runs a few frames of the turn engine. Every call runs under pcall: a bad
// call must end in a Lua error, never in a crash, a leak or undefined behaviour (the
// sanitizers watch). The level's OnOpenSpellBook, OnOpenGameMenu and SetCurrent are left
// out: they capture the back buffer and switch scenes, which needs a device.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "fuzz/FuzzEnv.h"
#include "fuzz/FuzzSteps.h"
#include "script/ConsoleOutput.h"
#include "script/Table.h"
#include "script/VM.h"
#include "tactic/AroundGex.h"
#include "tactic/BarrierParser.h"
#include "tactic/GexField.h"
#include "tactic/GexOffset.h"
#include "tactic/MovingTroop.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"
#include "tactic/TimeLine.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeCoreHost.h"
#include "tests/tactic/TroopFixtureScript.h"

namespace {

// Run after the tactic tests' troop tables (MakeTroop): the texts and the battle screen the
// engine calls, and the helpers the steps use: the live objects sit in the slots of O,
// N[class] holds the sorted names of the class's methods, taken from a live object's method
// table.
constexpr const char* kBattleFuzzScript = R"(
LocalTexts.tCriticalHit = "Critical"
LocalTexts.tTurnT = "Turn"
LocalTexts.tTurnEnemyT = "Enemy"
LocalTexts.tTurnFriendT = "Yours"
TacticLevel = TacticLevel or {}
TacticLevel.CurrentTroop = TacticLevel.CurrentTroop or {}
GUIScene = GUIScene or {}
GUIScene.TacticLevel = {
  isEnemyTurn = false,
  Update = function(self) end,
  NextTroop = function(self, name, qn) end,
  SetNumTurn = function(self, n) end,
  Hide = function(self) end,
}
TacticAI.EnemyTurn = function(self, engine, total, index) return { w = 0, num = 0 } end
O = {}
N = {}
Classes = { 'TacticCreature', 'TacticAI', 'TacticLevel' }
function MethodNames(object)
  local list = {}
  for name, value in pairs(RawMetatable(object).__index) do
    if type(value) == 'function' and name ~= 'delete' and name ~= 'OnOpenSpellBook'
       and name ~= 'OnOpenGameMenu' and name ~= 'SetCurrent' then
      list[#list + 1] = name
    end
  end
  table.sort(list)
  return list
end
)";

constexpr int kSlots = 12;

void PushBattleFuzzSlot(lua_State* L, std::uint8_t slot) { CFuzzSteps::PushSlot(L, slot, kSlots); }

// Pushes one argument of the hostile list.
void PushBattleFuzzValue(lua_State* L, CFuzzSteps& steps) {
  switch (steps.Byte() % 26) {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushboolean(L, 1); break;
    case 2: lua_pushboolean(L, 0); break;
    case 3: lua_pushnumber(L, 0); break;
    case 4: lua_pushnumber(L, 1); break;
    case 5: lua_pushnumber(L, 2); break;
    case 6: lua_pushnumber(L, -1); break;
    case 7: lua_pushnumber(L, 2.5); break;
    case 8: lua_pushnumber(L, 1e9); break;
    case 9: lua_pushnumber(L, -1e9); break;
    case 10: lua_pushnumber(L, std::nan("")); break;
    case 11: lua_pushnumber(L, HUGE_VAL); break;
    case 12: lua_pushnumber(L, -HUGE_VAL); break;
    case 13: lua_pushnumber(L, 2147483648.0); break;
    case 14: lua_pushnumber(L, -2147483649.0); break;
    case 15: lua_pushnumber(L, std::numeric_limits<double>::max()); break;
    case 16: lua_pushstring(L, ""); break;
    case 17: lua_pushstring(L, "3"); break;
    case 18: lua_newtable(L); break;
    case 19: lua_getglobal(L, "print"); break;
    case 20: lua_pushnumber(L, steps.Float()); break;
    case 21: lua_pushnumber(L, static_cast<std::int8_t>(steps.Byte())); break;
    case 22: {
      const std::string text = steps.Text();
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
    case 23: lua_pushlightuserdata(L, &steps); break;
    default: PushBattleFuzzSlot(L, steps.Byte()); break;
  }
}

// Calls the function below its `arguments` arguments through the script's pcall: a bad call
// must end in a Lua error carrying a message.
void BattleFuzzCall(lua_State* L, int arguments) {
  lua_getglobal(L, "pcall");
  lua_insert(L, -2 - arguments);
  if (lua_pcall(L, 1 + arguments, 2, 0) != 0) {
    std::fprintf(stderr, "an error passed pcall: %s\n", lua_tostring(L, -1));
    std::abort();
  }
  if (!lua_toboolean(L, -2) && !lua_isstring(L, -1)) {
    std::fprintf(stderr, "an error without a message: %s\n", luaL_typename(L, -1));
    std::abort();
  }
  lua_pop(L, 2);
}

// One method call: N's class, a method of it taken from the method table of a live object
// of the class (M[class]), called on a chosen self with hostile arguments.
void BattleFuzzMethod(lua_State* L, CFuzzSteps& steps) {
  const int klass = 1 + steps.Byte() % 3;
  lua_getglobal(L, "N");
  lua_rawgeti(L, -1, klass);
  const int count = static_cast<int>(lua_objlen(L, -1));
  if (count == 0) {
    lua_settop(L, 0);
    return;
  }
  lua_rawgeti(L, -1, 1 + steps.Byte() % count);
  const std::string name = lua_tostring(L, -1);
  lua_settop(L, 0);
  lua_getglobal(L, "M");
  lua_rawgeti(L, -1, klass);
  lua_getmetatable(L, -1);
  lua_getfield(L, -1, "__index");
  lua_getfield(L, -1, name.c_str());
  lua_replace(L, 1);
  lua_settop(L, 1);
  const std::uint8_t self = steps.Byte();
  if (self < 192) {
    PushBattleFuzzSlot(L, self);
  } else {
    PushBattleFuzzValue(L, steps);
  }
  const int arguments = steps.Byte() % 5;
  for (int i = 0; i < arguments; ++i) PushBattleFuzzValue(L, steps);
  BattleFuzzCall(L, 1 + arguments);
}

// The battle of one input.
class CBattleFuzzRun {
 public:
  CBattleFuzzRun() : m_pVM(new nScript::VM), L(m_pVM->m_pState) {
    Run(ContentFile("tacticAI.lua"));
    Run(ContentFile("TacticLevel.lua"));
    // Scripts get no class's metatable; the set-up reads the method tables past the guard.
    lua_register(L, "RawMetatable", [](lua_State* state) { return lua_getmetatable(state, 1); });
    Run(kTroopTestFixtures);
    Run(kBattleFuzzScript);
    RegisterTacticAIClass();
    RegisterTacticCreatureClass();
    CTacticLevel::RegisterLuaClass();
    CTacticLevel::RegisterKill();
    CSingleton<CGexField>::Instance()->InitCells(0.0f, 0.0f, 0.0f, 60.0f, {});
    CAroundGex::BuildTable();

    m_pEngine = std::make_unique<CTacticAI>();
    auto hero = MakeSide(0, {"MakeTroop('uWolf', 2)", "MakeTroop('uBear', 1, { RangeAttackAbility = true })"});
    auto enemy = MakeSide(1, {"MakeTroop('uWolf', 2, { Speed = 6 })", "MakeTroop('uFox', 1)"});
    m_pEngine->AdoptTroops(std::move(hero), 2, std::move(enemy), 2);
    m_pEngine->m_pMovingTroop = CSingleton<CMovingTroop>::Instance();
    m_pEngine->m_pMovingTroop->InitPlanning();
    m_pEngine->StartTurns();

    m_pLevel = CSingleton<CTacticLevel>::Instance();
    m_pLevel->m_pTacticAI = m_pEngine.get();
    m_pLevel->m_bCleared = false;
    nScript::Table("TacticLevel").SetObject("Scene", m_pLevel);

    // M: one live object of each class; O: the slots, the creatures, the engine and the level.
    lua_getglobal(L, "O");
    int slot = 0;
    for (CTacticCreature* creature : m_Creatures) {
      CLuaClass<CTacticCreature>::Push(L, creature);
      lua_rawseti(L, -2, ++slot);
    }
    CLuaClass<CTacticAI>::Push(L, m_pEngine.get());
    lua_rawseti(L, -2, ++slot);
    CLuaClass<CTacticLevel>::Push(L, m_pLevel);
    lua_rawseti(L, -2, ++slot);
    lua_pushnumber(L, 1);
    lua_rawseti(L, -2, ++slot);
    lua_newtable(L);
    lua_rawseti(L, -2, ++slot);
    lua_settop(L, 0);
    lua_newtable(L);
    CLuaClass<CTacticCreature>::Push(L, m_Creatures.front());
    lua_rawseti(L, -2, 1);
    CLuaClass<CTacticAI>::Push(L, m_pEngine.get());
    lua_rawseti(L, -2, 2);
    CLuaClass<CTacticLevel>::Push(L, m_pLevel);
    lua_rawseti(L, -2, 3);
    lua_setglobal(L, "M");
    Run("for i = 1, 3 do N[i] = MethodNames(M[i]) end");
    // The target fuzzes nothing when the lists come out short: every creature method, the
    // engine's fourteen and the level's six that run without a device.
    Run("assert(#N[1] >= 15 and #N[2] == 14 and #N[3] == 6, #N[1] .. ' ' .. #N[2] .. ' ' .. #N[3])");
  }

  ~CBattleFuzzRun() {
    m_pLevel->m_pTacticAI = nullptr;
    m_pLevel->m_bCleared = true;
    KillSingleton<CTacticLevel>();
    for (CTacticCreature* creature : m_Creatures) delete creature;
    for (int i = 0; i < m_pEngine->GetTotalTroopCount(); ++i) {
      CTacticTroop& troop = *m_pEngine->TroopAt(i);
      troop.m_live.Clear();
      troop.m_dead.clear();
    }
    m_pEngine.reset();
    KillSingleton<CMovingTroop>();
    KillSingleton<CTimeLine>();
    CAroundGex::FreeTable();
    KillSingleton<CGexField>();
    delete m_pVM;
  }
  CBattleFuzzRun(const CBattleFuzzRun&) = delete;
  CBattleFuzzRun& operator=(const CBattleFuzzRun&) = delete;

  void Steps(CFuzzSteps& steps) {
    for (int step = 0; step < 200 && steps.More(); ++step) {
      switch (steps.Byte() % 8) {
        case 0: {  // frames of the turn engine and its creatures
          const float ms = static_cast<float>(steps.Byte() % 200);
          for (int frame = 1 + steps.Byte() % 4; frame > 0; --frame) {
            m_pEngine->Update(ms);
            for (CTacticCreature* creature : m_Creatures) creature->Update(ms);
          }
          break;
        }
        case 1: {  // Kill with hostile arguments
          lua_getglobal(L, "Kill");
          const int arguments = steps.Byte() % 3;
          for (int i = 0; i < arguments; ++i) PushBattleFuzzValue(L, steps);
          BattleFuzzCall(L, arguments);
          break;
        }
        case 2:  // whose turn the screen says it is
          Run(steps.Byte() % 2 ? "GUIScene.TacticLevel.isEnemyTurn = true" : "GUIScene.TacticLevel.isEnemyTurn = false");
          break;
        default: BattleFuzzMethod(L, steps); break;
      }
      lua_settop(L, 0);
    }
  }

 private:
  void Run(const std::string& code) {
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      std::fprintf(stderr, "the set-up script failed: %s\n", lua_tostring(L, -1));
      std::abort();
    }
  }

  std::unique_ptr<CTacticTroop[]> MakeSide(int side, const std::vector<std::string>& tables) {
    auto made = std::make_unique<CTacticTroop[]>(tables.size());
    CGexField* field = CSingleton<CGexField>::m_instance;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      Run("TroopUnderTest = " + tables[i]);
      nScript::Table table("TroopUnderTest");
      CTacticTroop& troop = made[i];
      troop.Init(table, static_cast<int>(i), side);
      for (std::size_t k = 0; k < troop.m_live.GetCount(); ++k) {
        const int cell = GexCellIndex(static_cast<int>(2 * k), side == 0 ? -3 - 2 * static_cast<int>(i) : 3 + 2 * static_cast<int>(i));
        CTacticCreature* creature = troop.m_live[k];
        creature->SetCell(cell);
        creature->m_vPosition = D3DXVECTOR3(field->GetCell(cell).x, 0.0f, field->GetCell(cell).z);
        m_Creatures.push_back(creature);
      }
    }
    return made;
  }

  nScript::VM* m_pVM;
  lua_State* L;
  std::unique_ptr<CTacticAI> m_pEngine;
  CTacticLevel* m_pLevel = nullptr;
  std::vector<CTacticCreature*> m_Creatures;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CFuzzEnv env("battle_methods");
  if (size > 4096) return 0;
  g_pfnConsoleOutput = ConsoleOutputNothing;
  CFuzzSteps steps(data, size);
  // Bodies and banners laid on the ground find no terrain there: they lie flat at height 0.
  const CFakeCoreHost ground;
  CBattleFuzzRun run;
  run.Steps(steps);
  return 0;
}
