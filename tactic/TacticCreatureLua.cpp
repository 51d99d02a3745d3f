// The Lua class "TacticCreature" and the global function PlayDefense.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_set>

#include "core/GameException.h"
#include "mesh/SimpleAnimation.h"
#include "script/Function.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/TableGet.h"
#include "tactic/BattleCalculation.h"
#include "tactic/CreatureScriptListener.h"
#include "tactic/TacticAI.h"
#include "tactic/TacticCreature.h"
#include "tactic/TacticLevel.h"
#include "tactic/TacticTroop.h"

namespace {

// The creatures of the battle now alive: the global PlayDefense accepts a bare pointer only
// when it names one of them.
std::unordered_set<const CTacticCreature*>& LiveCreatures() {
  static std::unordered_set<const CTacticCreature*> creatures;
  return creatures;
}

int CreaturePushNumber(float value) {
  lua_pushnumber(nScript::g_pLuaState, value);
  return 1;
}

// A number argument for a place: NaN and the infinities mean no place.
bool CreatureFinite(float value) { return std::isfinite(value); }

// Health arithmetic of script amounts: done wide, so no amount overflows.
int CreatureClampedSum(int a, long long b) {
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

// PlayDefense(creature, x, z, delay): the creature as its script object, or as the bare
// pointer of a live battle creature; anything else is refused.
int CreatureLuaPlayDefense(lua_State* L) {
  nScript::TableGet args("PlayDefense", false);
  CTacticCreature* creature = nullptr;
  if (lua_islightuserdata(L, 1)) {
    auto* pointer = static_cast<CTacticCreature*>(lua_touserdata(L, 1));
    if (LiveCreatures().count(pointer) != 0) creature = pointer;
  } else if (lua_isuserdata(L, 1)) {
    creature = args.GetObject<CTacticCreature>(1);
  }
  if (creature == nullptr) THROW_GAME_EXCEPTION("PlayDefense - argument 1 is not a TacticCreature");
  // The method's window: the values after the creature.
  nScript::TableGet rest("PlayDefense", lua_gettop(L) - 1, false);
  creature->LuaPlayDefense(rest);
  return 0;
}

}  // namespace

void CTacticCreature::RegisterPlayDefense() {
  // Once per script machine: the first creature registers it.
  lua_State* L = nScript::g_pLuaState;
  nScript::CLuaGate::GetGlobal(L, "PlayDefense");
  const bool present = lua_isfunction(L, -1);
  lua_pop(L, 1);
  if (present) return;
  nScript::CLuaGate::Register(nScript::g_pLuaState, "PlayDefense", CLuaGuard::Call<CreatureLuaPlayDefense>);
  s_bPlayDefenseRegistered = true;
}

void CTacticCreature::NoteLive(bool live) {
  if (live)
    LiveCreatures().insert(this);
  else
    LiveCreatures().erase(this);
}

void CTacticCreature::RequireBattle(const char* method) const {
  if (!m_bLoaded) THROW_GAME_EXCEPTION(std::string("TacticCreature:") + method + " - the creature is not a battle's");
}

int CTacticCreature::LuaAddHealth(nScript::TableGet& args) {
  RequireBattle("AddHealth");
  const int before = m_nHealth;
  SetHealth(CreatureClampedSum(m_nHealth, static_cast<int>(args[1])));
  ShowNumber(std::to_string(static_cast<long long>(m_nHealth) - before), false, true);
  return 0;
}

int CTacticCreature::LuaSubHealth(nScript::TableGet& args) {
  RequireBattle("SubHealth");
  const int before = m_nHealth;
  SetHealth(CreatureClampedSum(m_nHealth, -static_cast<long long>(static_cast<int>(args[1]))));
  // A spell's loss counts into the battle's score as a blow's does.
  CBattleCalculation::CountTakenInBattle(this, before - m_nHealth);
  return 0;
}

int CTacticCreature::LuaGetPos(nScript::TableGet& /*args*/) {
  RequireBattle("GetPos");
  nScript::Table position(nScript::Table::ECreate::New);
  position.SetNumber(1, m_vPosition.x);
  position.SetNumber(2, m_vPosition.y);
  position.SetNumber(3, m_vPosition.z);
  position.PushValue();
  return 1;
}

int CTacticCreature::LuaSubscribeDefense(nScript::TableGet& args) {
  RequireBattle("SubscribeDefense");
  if (lua_type(nScript::g_pLuaState, args.ReadIndex(1)) != LUA_TFUNCTION)
    THROW_GAME_EXCEPTION("TacticCreature:SubscribeDefense - argument 1 is not a function");
  // The function is called with the receiver of this call as its self.
  CreatureScriptListener::Subscribe(m_DefenseEvent, args.GetFunction(1, nScript::Table(1)));
  return 0;
}

int CTacticCreature::LuaUnsubscribeDefense(nScript::TableGet& args) {
  RequireBattle("UnsubscribeDefense");
  if (lua_type(nScript::g_pLuaState, args.ReadIndex(1)) != LUA_TFUNCTION)
    THROW_GAME_EXCEPTION("TacticCreature:UnsubscribeDefense - argument 1 is not a function");
  CreatureScriptListener::Unsubscribe(m_DefenseEvent, args.GetFunction(1));
  return 0;
}

int CTacticCreature::LuaGetHeight(nScript::TableGet& /*args*/) {
  RequireBattle("GetHeight");
  return CreaturePushNumber(GetBoxHeight());
}

int CTacticCreature::LuaGetWidth(nScript::TableGet& /*args*/) {
  RequireBattle("GetWidth");
  return CreaturePushNumber(GetBoxWidth());
}

int CTacticCreature::LuaPlayDefense(nScript::TableGet& args) {
  RequireBattle("PlayDefense");
  const float x = args[1];
  const float z = args[2];
  // A place that is no number keeps the facing, as the script's -100000 does.
  const bool place = CreatureFinite(x) && CreatureFinite(z);
  StartDefense(place ? x : KEEP_FACING, place ? z : 0.0f, static_cast<int>(args[3]));
  return 0;
}

int CTacticCreature::LuaSetSubHealth(nScript::TableGet& args) {
  RequireBattle("SetSubHealth");
  const bool critical = args.m_nCount >= 2 && lua_toboolean(nScript::g_pLuaState, args.ReadIndex(2)) != 0;
  SetPendingDamage(static_cast<int>(args[1]), critical);
  // The spell's blow counts into the battle's score as it becomes pending, as a blow's does.
  CBattleCalculation::CountTakenInBattle(this, m_nPendingDamage);
  return 0;
}

int CTacticCreature::LuaBattleInfo(nScript::TableGet& /*args*/) {
  RequireBattle("BattleInfo");
  m_BattleParams.PushValue();
  return 1;
}

int CTacticCreature::LuaGetCritKeyCast(nScript::TableGet& /*args*/) {
  RequireBattle("GetCritKeyCast");
  CSimpleAnimation* next = m_pCurrentSet != nullptr ? m_pCurrentSet->GetNext() : nullptr;
  return CreaturePushNumber(next != nullptr ? static_cast<float>(next->GetCritKey()) : 0.0f);
}

int CTacticCreature::LuaDropDownSpell(nScript::TableGet& args) {
  RequireBattle("DropDownSpell");
  if (m_pTroop != nullptr) m_pTroop->DropDownSpell(static_cast<int>(args[1]));
  return 0;
}

int CTacticCreature::LuaAfterChangeSpeed(nScript::TableGet& /*args*/) {
  RequireBattle("AfterChangeSpeed");
  if (m_pTroop != nullptr) m_pTroop->GetMoveDistance();
  if (CTacticLevel* level = CTacticLevel::Current())
    if (CTacticAI* ai = level->GetTacticAI()) ai->ResortTurnOrder();
  return 0;
}

int CTacticCreature::LuaAfterChangeRange(nScript::TableGet& /*args*/) {
  RequireBattle("AfterChangeRange");
  if (m_pTroop != nullptr) m_pTroop->GetRangeAttackDistance();
  return 0;
}

int CTacticCreature::LuaSetHealthBar(nScript::TableGet& args) {
  RequireBattle("SetHealthBar");
  m_nDamagePreview = static_cast<int>(args[1]);
  return 0;
}

const ST_LUA_METHOD<CTacticCreature>* CTacticCreature::LuaMethods() {
  static const ST_LUA_METHOD<CTacticCreature> methods[] = {
      {"AddHealth", &CTacticCreature::LuaAddHealth},
      {"SubHealth", &CTacticCreature::LuaSubHealth},
      {"GetPos", &CTacticCreature::LuaGetPos},
      {"SubscribeDefense", &CTacticCreature::LuaSubscribeDefense},
      {"UnsubscribeDefense", &CTacticCreature::LuaUnsubscribeDefense},
      {"GetHeight", &CTacticCreature::LuaGetHeight},
      {"GetWidth", &CTacticCreature::LuaGetWidth},
      {"PlayDefense", &CTacticCreature::LuaPlayDefense},
      {"SetSubHealth", &CTacticCreature::LuaSetSubHealth},
      {"BattleInfo", &CTacticCreature::LuaBattleInfo},
      {"GetCritKeyCast", &CTacticCreature::LuaGetCritKeyCast},
      {"DropDownSpell", &CTacticCreature::LuaDropDownSpell},
      {"AfterChangeSpeed", &CTacticCreature::LuaAfterChangeSpeed},
      {"AfterChangeRange", &CTacticCreature::LuaAfterChangeRange},
      {"SetHealthBar", &CTacticCreature::LuaSetHealthBar},
      {nullptr, nullptr},
  };
  return methods;
}

void RegisterTacticCreatureClass() { CLuaClass<CTacticCreature>::Register("TacticCreature"); }
