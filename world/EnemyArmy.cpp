#include "world/EnemyArmy.h"

#include <algorithm>
#include <string>

#include "core/Collector.h"
#include "core/GameException.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "script/LuaGate.h"
#include "script/VM.h"
#include "world/FiniteArgument.h"
#include "world/Hero.h"
#include "world/WorldLevel.h"
#include "world/WorldUnit.h"

const ST_LUA_METHOD<EnemyArmy>* EnemyArmy::LuaMethods() {
  static const ST_LUA_METHOD<EnemyArmy> methods[] = {
      {"AddUnit", &EnemyArmy::LuaAddUnit},   {"DelUnit", &EnemyArmy::LuaDelUnit},
      {"SetPos", &EnemyArmy::LuaSetPos},     {"SetRadius", &EnemyArmy::LuaSetRadius},
      {"Disable", &EnemyArmy::LuaDisable},   {"Enable", &EnemyArmy::LuaEnable},
      {"SetAgressive", &EnemyArmy::LuaSetAgressive}, {nullptr, nullptr},
  };
  return methods;
}

EnemyArmy::EnemyArmy(nScript::TableGet& args) : CRenderObject(std::string(), nullptr) {
  m_fX = FiniteArgument(args, 1, "EnemyArmy:new");
  m_fZ = FiniteArgument(args, 2, "EnemyArmy:new");
  m_fRadius = FiniteArgument(args, 3, "EnemyArmy:new");
  Construct(args.GetString(4));
}

EnemyArmy::EnemyArmy(float x, float z, float radius, const std::string& name)
    : CRenderObject(std::string(), nullptr), m_fX(x), m_fZ(z), m_fRadius(radius) {
  Construct(name);
}

void EnemyArmy::Construct(const std::string& name) {
  m_sName = name;
  // On a world level the army stands with the world, under the screen's heads-up display.
  if (CWorldLevel* level = CWorldLevel::GetCurrent())
    level->AddUnderHud(this);
  else if (s_pFallbackCollector != nullptr)
    s_pFallbackCollector->AddObject(this);
}

EnemyArmy::~EnemyArmy() noexcept(false) {
  m_bDeleting = true;
  // Each figure is told first, so that its destructor does not look for this army.
  std::list<CWorldUnit*> units;
  units.swap(m_Units);
  for (CWorldUnit* unit : units) unit->SetArmy(nullptr);
  for (CWorldUnit* unit : m_Released)
    if (unit->GetArmy() == this) unit->SetArmy(nullptr);
  for (CWorldUnit* unit : units) delete unit;
}

void EnemyArmy::RequestBattleOfCurrentLevel(bool confirm) {
  if (CWorldLevel* level = CWorldLevel::GetCurrent()) level->RequestBattle(confirm);
}

float EnemyArmy::DistanceSq(const D3DXVECTOR3& point) const {
  const float dx = point.x - m_fX;
  const float dz = point.z - m_fZ;
  return dx * dx + dz * dz;
}

void EnemyArmy::Update(float elapsedMs) {
  if (!m_bEnabled) return;
  if (s_pCamera == nullptr || !(DistanceSq(s_pCamera->m_vPosition) < s_fVisibilityDistanceSq)) {
    m_bArmyVisible = false;
    return;
  }
  if (m_bAggressive) {
    const float h2 = DistanceSq(CHero::Instance()->m_vPosition);
    const float band = m_fRadius + STOP_BAND;
    if (h2 <= m_fRadius * m_fRadius) {
      Attack();
    } else if (h2 <= band * band) {
      if (!m_bUnitsStopped) {
        for (CWorldUnit* unit : m_Units) unit->Stop();
        m_bUnitsStopped = true;
      }
    } else if (m_bUnitsStopped) {
      for (CWorldUnit* unit : m_Units) unit->Wander();
      m_bUnitsStopped = false;
    }
  }
  if (s_pFrustum != nullptr && s_pFrustum->IsCircleVisible(m_fX, m_fZ, m_fRadius)) {
    m_bArmyVisible = true;
    // A copy: nothing a figure's update does may invalidate the walk. The copy's room is
    // kept from frame to frame (taken out while in use, should an update come back here).
    std::vector<CWorldUnit*> units;
    units.swap(m_UpdateOrder);
    units.assign(m_Units.begin(), m_Units.end());
    for (CWorldUnit* unit : units)
      if (std::find(m_Units.begin(), m_Units.end(), unit) != m_Units.end()) unit->Update(elapsedMs);
    m_UpdateOrder.swap(units);
  } else {
    m_bArmyVisible = false;
  }
}

void EnemyArmy::Attack() {
  lua_State* L = nScript::g_pLuaState;
  if (L != nullptr) {
    // TacticLevel.armyWhoAttack = WorldLevel.Armys[name] (nil when there is no such entry).
    nScript::CLuaGate::GetGlobal(L, "TacticLevel");
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      nScript::CLuaGate::SetGlobal(L, "TacticLevel");
    }
    nScript::CLuaGate::GetGlobal(L, "WorldLevel");
    if (lua_istable(L, -1)) {
      nScript::CLuaGate::GetField(L, -1, "Armys");
      lua_remove(L, -2);
      if (lua_istable(L, -1)) {
        nScript::CLuaGate::GetField(L, -1, m_sName.c_str());
        lua_remove(L, -2);
      } else {
        lua_pop(L, 1);
        lua_pushnil(L);
      }
    } else {
      lua_pop(L, 1);
      lua_pushnil(L);
    }
    nScript::CLuaGate::SetField(L, -2, "armyWhoAttack");
    lua_pop(L, 1);
  }
  RequestBattle(true);
}

void EnemyArmy::Render() {
  if (!m_bArmyVisible || !m_bEnabled) return;
  for (CWorldUnit* unit : m_Units) unit->Render();
}

void EnemyArmy::AddUnit(CWorldUnit* unit) {
  if (unit == nullptr) return;
  if (std::find(m_Units.begin(), m_Units.end(), unit) != m_Units.end()) return;
  // A figure belongs to one army: the one it leaves no longer holds (or deletes) it.
  if (unit->GetArmy() != nullptr && unit->GetArmy() != this) unit->GetArmy()->ForgetUnit(unit);
  m_Released.remove(unit);
  m_Units.push_back(unit);
  unit->SetArmy(this);
  unit->Wander();
  s_fVisibilityDistanceSq = CWorldUnit::GetStandardVisibilityDistanceSq();
}

void EnemyArmy::DelUnit(CWorldUnit* unit) {
  const std::size_t before = m_Units.size();
  m_Units.remove(unit);
  if (m_Units.size() != before) m_Released.push_back(unit);
}

void EnemyArmy::ForgetUnit(CWorldUnit* unit) {
  if (m_bDeleting) return;
  m_Units.remove(unit);
  m_Released.remove(unit);
}

CWorldUnit* EnemyArmy::UnitArgument(const nScript::TableGet& args) const {
  const std::string method = std::string("EnemyArmy:") + args.m_szName;
  const int index = args.ReadIndex(1);
  if (index == 0 || !lua_isuserdata(nScript::g_pLuaState, index))
    THROW_GAME_EXCEPTION(method + " - argument 1 is not a WorldUnit");
  CWorldUnit* unit = args.GetObject<CWorldUnit>(1);
  if (unit == nullptr) THROW_GAME_EXCEPTION(method + " - the WorldUnit was deleted");
  return unit;
}

int EnemyArmy::LuaAddUnit(nScript::TableGet& args) {
  AddUnit(UnitArgument(args));
  return 0;
}

int EnemyArmy::LuaDelUnit(nScript::TableGet& args) {
  DelUnit(UnitArgument(args));
  return 0;
}

int EnemyArmy::LuaSetPos(nScript::TableGet& args) {
  const float x = FiniteArgument(args, 1, "EnemyArmy:SetPos");
  const float z = FiniteArgument(args, 2, "EnemyArmy:SetPos");
  m_fX = x;
  m_fZ = z;
  return 0;
}

int EnemyArmy::LuaSetRadius(nScript::TableGet& args) {
  m_fRadius = FiniteArgument(args, 1, "EnemyArmy:SetRadius");
  return 0;
}

int EnemyArmy::LuaDisable(nScript::TableGet& /*args*/) {
  m_bEnabled = false;
  return 0;
}

int EnemyArmy::LuaEnable(nScript::TableGet& /*args*/) {
  m_bEnabled = true;
  return 0;
}

int EnemyArmy::LuaSetAgressive(nScript::TableGet& args) {
  m_bAggressive = bool(args[1]);
  return 0;
}

void RegisterEnemyArmyClass() { CLuaClass<EnemyArmy>::Register("EnemyArmy"); }
