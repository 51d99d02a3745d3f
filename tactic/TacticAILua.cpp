// The turn engine's methods for the battle's scripts (TacticAI.EnemyTurn gets the engine as
// its first argument). Troops are named by their global 1-based index; the index comes from
// a script and is checked: one outside 1 .. total troop count answers false, 0 or nil.
#include <string>

#include "script/LuaClass.h"
#include "script/TableGet.h"
#include "tactic/TacticAI.h"

namespace {

int PushBool(bool value) {
  lua_pushboolean(nScript::g_pLuaState, value ? 1 : 0);
  return 1;
}

int PushNumber(double value) {
  lua_pushnumber(nScript::g_pLuaState, value);
  return 1;
}

}  // namespace

int CTacticAI::LuaLifeTroop(nScript::TableGet& args) {
  const CTacticTroop* troop = TroopByGlobalIndex(static_cast<int>(args[1]));
  return PushBool(troop != nullptr && troop->CountLive() > 0);
}

int CTacticAI::LuaIsEnemy(nScript::TableGet& args) {
  const CTacticTroop* troop = TroopByGlobalIndex(static_cast<int>(args[1]));
  return PushBool(troop != nullptr && troop->GetSide() == 1);
}

int CTacticAI::LuaIsHeroTroop(nScript::TableGet& args) {
  const CTacticTroop* troop = TroopByGlobalIndex(static_cast<int>(args[1]));
  return PushBool(troop != nullptr && troop->GetSide() == 0);
}

int CTacticAI::LuaQnLive(nScript::TableGet& args) {
  const CTacticTroop* troop = TroopByGlobalIndex(static_cast<int>(args[1]));
  return PushNumber(troop != nullptr ? troop->CountLive() : 0);
}

int CTacticAI::LuaNameTroop(nScript::TableGet& args) {
  const CTacticTroop* troop = TroopByGlobalIndex(static_cast<int>(args[1]));
  if (troop == nullptr) {
    lua_pushnil(nScript::g_pLuaState);
    return 1;
  }
  lua_pushstring(nScript::g_pLuaState, troop->m_strUnitName.c_str());
  return 1;
}

int CTacticAI::LuaCalcWD(nScript::TableGet& args) { return PushNumber(CalcWD(static_cast<int>(args[1]))); }
int CTacticAI::LuaCalcWRD(nScript::TableGet& args) { return PushNumber(CalcWRD(static_cast<int>(args[1]))); }
int CTacticAI::LuaGetBP(nScript::TableGet& /*args*/) { lua_pushnil(nScript::g_pLuaState); return 1; }
int CTacticAI::LuaSpellCasted(nScript::TableGet& /*args*/) { return PushBool(false); }
int CTacticAI::LuaCastCurSpell(nScript::TableGet& /*args*/) { CastPendingSpell(); return 0; }
int CTacticAI::LuaFactHealth(nScript::TableGet& /*args*/) { return PushNumber(0); }
int CTacticAI::LuaWillMove(nScript::TableGet& /*args*/) { return PushBool(false); }
int CTacticAI::LuaIsNotMaxHealth(nScript::TableGet& /*args*/) { return PushBool(false); }
int CTacticAI::LuaHaveDeadUnits(nScript::TableGet& /*args*/) { return PushNumber(0); }

const ST_LUA_METHOD<CTacticAI>* CTacticAI::LuaMethods() {
  static const ST_LUA_METHOD<CTacticAI> methods[] = {
      {"LifeTroop", &CTacticAI::LuaLifeTroop},     {"IsEnemy", &CTacticAI::LuaIsEnemy},
      {"IsHeroTroop", &CTacticAI::LuaIsHeroTroop}, {"QnLive", &CTacticAI::LuaQnLive},
      {"NameTroop", &CTacticAI::LuaNameTroop},     {nullptr, nullptr},
  };
  return methods;
}
