// The Lua class "GUISceneClass" of the tactical level and the global Kill (see TacticLevel.h).
// The battle screen's scripts call these on the level that the set-up stores as
// TacticLevel.Scene and GUIScene.TacticLevel.scene. Numbers that scripts pass are checked:
// a troop index outside the army, or an argument that is not a number, changes nothing.
#include <lua.hpp>

#include "core/Input.h"
#include "core/TruncateToInt.h"
#include "gui/GUIScene.h"
#include "script/LuaClass.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/Table.h"
#include "script/TableGet.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"

namespace {

// The argument i of the window as an integer; false when it is not a finite number.
bool IntegerArgument(const nScript::TableGet& args, int i, int& out) {
  if (i < 1 || i > args.m_nCount) return false;
  const int index = args.StackIndex(i);
  if (lua_type(nScript::g_pLuaState, index) != LUA_TNUMBER) return false;
  const double value = lua_tonumber(nScript::g_pLuaState, index);
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) return false;
  out = TruncateToInt(value);
  return true;
}

// GUIScene.TacticLevel.isEnemyTurn; a missing screen table reads as the hero's turn.
bool IsEnemyTurn() {
  lua_State* L = nScript::g_pLuaState;
  const int top = lua_gettop(L);
  bool enemy = false;
  nScript::CLuaGate::GetGlobal(L, "GUIScene");
  if (lua_istable(L, -1)) {
    nScript::CLuaGate::GetField(L, -1, "TacticLevel");
    if (lua_istable(L, -1)) {
      nScript::CLuaGate::GetField(L, -1, "isEnemyTurn");
      enemy = lua_toboolean(L, -1) != 0;
    }
  }
  lua_settop(L, top);
  return enemy;
}

// Kill(): the enemy army of the running battle dies; outside a battle nothing happens.
int LuaKill(lua_State* /*L*/) {
  if (CTacticLevel* level = CTacticLevel::Current()) {
    if (CTacticAI* ai = level->GetTacticAI()) ai->KillEnemyArmy();
  }
  return 0;
}

}  // namespace

void CTacticLevel::Push() { CLuaClass<CTacticLevel>::Push(this); }

const ST_LUA_METHOD<CTacticLevel>* CTacticLevel::LuaMethods() {
  static const ST_LUA_METHOD<CTacticLevel> methods[] = {{"VictoryCurrentBattle", &CTacticLevel::LuaVictoryCurrentBattle},
                                                        {"WaitMove", &CTacticLevel::LuaWaitMove},
                                                        {"NextTroop", &CTacticLevel::LuaNextTroop},
                                                        {"ClearInput", &CTacticLevel::LuaClearInput},
                                                        {"OnOpenSpellBook", &CTacticLevel::LuaOnOpenSpellBook},
                                                        {"OnOpenGameMenu", &CTacticLevel::LuaOnOpenGameMenu},
                                                        {"GetDeadTroops", &CTacticLevel::LuaGetDeadTroops},
                                                        {"SetCurrent", &CTacticLevel::LuaSetCurrent},
                                                        {"RessurectTroop", &CTacticLevel::LuaRessurectTroop},
                                                        {nullptr, nullptr}};
  return methods;
}

void CTacticLevel::RegisterLuaClass() { CLuaClass<CTacticLevel>::Register("GUISceneClass"); }

void CTacticLevel::RegisterKill() {
  nScript::CLuaGate::Register(nScript::g_pLuaState, "Kill", CLuaGuard::Call<LuaKill>);
}

int CTacticLevel::LuaVictoryCurrentBattle(nScript::TableGet& /*args*/) {
  if (m_pTacticAI != nullptr) m_pTacticAI->KillEnemyArmy();
  return 0;
}

int CTacticLevel::LuaWaitMove(nScript::TableGet& /*args*/) {
  if (m_pTacticAI != nullptr && m_pTacticAI->GetCurrentTroop() != nullptr) m_pTacticAI->DelayCurrentTroop();
  return 0;
}

int CTacticLevel::LuaNextTroop(nScript::TableGet& /*args*/) {
  if (m_pTacticAI != nullptr && m_pTacticAI->GetCurrentTroop() != nullptr) m_pTacticAI->NextTroop();
  return 0;
}

int CTacticLevel::LuaClearInput(nScript::TableGet& /*args*/) {
  if (CInput* input = CSingleton<CInput>::m_instance) input->Reset();
  return 0;
}

int CTacticLevel::LuaOnOpenSpellBook(nScript::TableGet& /*args*/) {
  if (!m_bCleared) OpenSpellBook();
  return 0;
}

int CTacticLevel::LuaOnOpenGameMenu(nScript::TableGet& /*args*/) {
  if (!m_bCleared) OpenGameMenu();
  return 0;
}

int CTacticLevel::LuaGetDeadTroops(nScript::TableGet& /*args*/) {
  const nScript::Table result(nScript::Table::ECreate::New);
  if (m_pTacticAI != nullptr) {
    int entry = 0;
    for (int i = 0; i < m_pTacticAI->GetHeroTroopCount(); ++i) {
      const CTacticTroop& troop = m_pTacticAI->HeroTroop(i);
      if (troop.CountDead() == 0) continue;
      const nScript::Table item(nScript::Table::ECreate::New);
      item.SetNumber("liter", static_cast<float>(i));
      item.SetString("name", troop.m_strUnitName.c_str());
      item.SetNumber("qn", static_cast<float>(troop.CountDead()));
      result.SetTable(++entry, item);
    }
  }
  result.PushValue();
  return 1;
}

int CTacticLevel::LuaSetCurrent(nScript::TableGet& /*args*/) {
  MakeCurrentScene();
  return 0;
}

int CTacticLevel::LuaRessurectTroop(nScript::TableGet& args) {
  int index = 0, health = 0, delay = 0;
  if (m_pTacticAI == nullptr || !IntegerArgument(args, 1, index) || !IntegerArgument(args, 2, health) ||
      !IntegerArgument(args, 3, delay))
    return 0;
  const bool enemyTurn = IsEnemyTurn();
  const int count = enemyTurn ? m_pTacticAI->GetEnemyTroopCount() : m_pTacticAI->GetHeroTroopCount();
  if (index < 0 || index >= count || health <= 0) return 0;
  CTacticTroop& troop = enemyTurn ? m_pTacticAI->EnemyTroop(index) : m_pTacticAI->HeroTroop(index);
  troop.ResurrectCreatures(health, delay < 0 ? 0 : delay);
  return 0;
}
