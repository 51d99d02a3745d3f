// The turn engine's methods for the battle's scripts (TacticAI.EnemyTurn gets the engine as
// its first argument). Troops are named by their global 1-based index; the index comes from
// a script and is checked: one outside 1 .. total troop count answers false, 0 or nil.
#include <string>

#include "script/LuaClass.h"
#include "script/TableGet.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticTroop.h"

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

int CTacticAI::LuaGetBP(nScript::TableGet& args) {
  // The first creature's own table (not a copy); a troop without live creatures answers
  // with its first dead one's.
  CTacticTroop* troop = TroopByGlobalIndex(static_cast<int>(args[1]));
  CTacticCreature* first = nullptr;
  if (troop != nullptr) first = !troop->m_live.IsEmpty() ? troop->m_live[0] : (troop->m_dead.empty() ? nullptr : troop->m_dead.front());
  if (first == nullptr || first->GetBattleParams().IsEmpty()) {
    lua_pushnil(nScript::g_pLuaState);
    return 1;
  }
  first->GetBattleParams().PushValue();
  return 1;
}

int CTacticAI::LuaSpellCasted(nScript::TableGet& args) {
  const CTacticTroop* troop = TroopByGlobalIndex(static_cast<int>(args[1]));
  const int slot = args.ReadIndex(2);
  if (troop == nullptr || slot == 0 || lua_type(nScript::g_pLuaState, slot) != LUA_TSTRING) return PushBool(false);
  return PushBool(troop->FindSpell(lua_tostring(nScript::g_pLuaState, slot)) != nullptr);
}

int CTacticAI::LuaCastCurSpell(nScript::TableGet& /*args*/) {
  CastPendingSpell();
  return 0;
}

int CTacticAI::LuaFactHealth(nScript::TableGet& args) {
  const CTacticTroop* troop = TroopByGlobalIndex(static_cast<int>(args[1]));
  if (troop == nullptr) return PushNumber(0);
  const std::size_t live = static_cast<std::size_t>(troop->CountLive());
  double sum = 0.0;
  for (std::size_t k = 0; k < live && k < troop->m_live.GetCount(); ++k) sum += troop->m_live[k]->GetLiveHealth();
  return PushNumber(sum);
}

int CTacticAI::LuaWillMove(nScript::TableGet& args) {
  const CTacticTroop* troop = TroopByGlobalIndex(static_cast<int>(args[1]));
  if (troop == nullptr) return PushBool(false);
  for (const ST_TURN_ENTRY& entry : m_turnOrder)
    if (entry.troop == troop) return PushBool(entry.state == TS_NOT_ACTED);
  return PushBool(false);
}

int CTacticAI::LuaIsNotMaxHealth(nScript::TableGet& /*args*/) {
  for (int i = 0; i < m_nEnemyTroops; ++i) {
    const CTacticTroop& troop = EnemyTroop(i);
    const std::size_t live = static_cast<std::size_t>(troop.CountLive());
    for (std::size_t k = 0; k < live && k < troop.m_live.GetCount(); ++k) {
      const CTacticCreature* creature = troop.m_live[k];
      if (creature->GetLiveHealth() < creature->GetMaxHealth()) return PushBool(true);
    }
  }
  return PushBool(false);
}

int CTacticAI::LuaHaveDeadUnits(nScript::TableGet& args) {
  const CTacticTroop* troop = TroopByGlobalIndex(static_cast<int>(args[1]));
  return PushNumber(troop != nullptr ? troop->CountDead() : 0);
}

const ST_LUA_METHOD<CTacticAI>* CTacticAI::LuaMethods() {
  // The order of the class's method table.
  static const ST_LUA_METHOD<CTacticAI> methods[] = {
      {"LifeTroop", &CTacticAI::LuaLifeTroop},
      {"CalcWD", &CTacticAI::LuaCalcWD},
      {"CalcWRD", &CTacticAI::LuaCalcWRD},
      {"GetBP", &CTacticAI::LuaGetBP},
      {"IsEnemy", &CTacticAI::LuaIsEnemy},
      {"IsHeroTroop", &CTacticAI::LuaIsHeroTroop},
      {"QnLive", &CTacticAI::LuaQnLive},
      {"SpellCasted", &CTacticAI::LuaSpellCasted},
      {"CastCurSpell", &CTacticAI::LuaCastCurSpell},
      {"FactHealth", &CTacticAI::LuaFactHealth},
      {"WillMove", &CTacticAI::LuaWillMove},
      {"IsNotMaxHealth", &CTacticAI::LuaIsNotMaxHealth},
      {"HaveDeadUnits", &CTacticAI::LuaHaveDeadUnits},
      {"NameTroop", &CTacticAI::LuaNameTroop},
      {nullptr, nullptr},
  };
  return methods;
}
