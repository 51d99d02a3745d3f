#include "terrain/ButterflyManger.h"

#include <climits>
#include <cmath>

#include "core/ContentInt.h"
#include "core/Collector.h"
#include "core/GameException.h"
#include "core/HostSlot.h"
#include "core/RandBetween.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "script/LuaGate.h"
#include "script/LuaLayer.h"
#include "script/Table.h"
#include "script/VM.h"
#include "terrain/Butterfly.h"
#include "terrain/Clock.h"
#include "terrain/GrassMap.h"
#include "terrain/TerrainHost.h"

namespace {

constexpr const char* BUTTERFLY_TABLE = "Butterfly";
constexpr float FULL_TURN_MILLIRADIANS = 6283.1855f;
constexpr unsigned FIRST_DAY_HOUR = 7;
constexpr unsigned LAST_DAY_HOUR = 17;

// The number under key, which must be a number.
float ButterflyNumber(const nScript::Table& table, const char* key, const std::string& script) {
  if (table.GetType(key) != LUA_TNUMBER)
    THROW_GAME_EXCEPTION(script + ": " + BUTTERFLY_TABLE + "." + key + " is missing or not a number");
  return table.GetNumber(key);
}

// The number under key, which must be a finite number above zero.
float ButterflyPositive(const nScript::Table& table, const char* key, const std::string& script) {
  const float value = ButterflyNumber(table, key, script);
  if (!(value > 0.0f) || !std::isfinite(value))
    THROW_GAME_EXCEPTION(script + ": " + BUTTERFLY_TABLE + "." + key + " must be a time above zero");
  return value;
}

// The vector (0, 0, length) turned about the vertical axis by a random angle.
D3DXVECTOR3 RandomHeading(float length) {
  const float angle = RandBetween(0.0f, FULL_TURN_MILLIRADIANS) / 1000.0f;
  return D3DXVECTOR3(length * std::sin(angle), 0.0f, length * std::cos(angle));
}

}  // namespace

CButterflyManger::CButterflyManger(const std::string& luaFile)
    : CUpdateObject(std::string()) {
  Read(luaFile);
  EffectManager* effects = EffectManager::Instance();
  if (effects == nullptr) THROW_GAME_EXCEPTION(luaFile + ": butterflies made before the effect manager exists");
  m_pEffect = effects->GetShared(m_sEffectName);
}

CButterflyManger::~CButterflyManger() noexcept(false) {
  if (m_pEffect != nullptr) m_pEffect->Release();
}

void CButterflyManger::Read(const std::string& script) {
  // A table left by an earlier run must not stand in for one this script lacks.
  lua_pushnil(nScript::g_pLuaState);
  nScript::CLuaGate::SetGlobal(nScript::g_pLuaState, BUTTERFLY_TABLE);
  lua::DoFile(script);
  nScript::CLuaGate::GetGlobal(nScript::g_pLuaState, BUTTERFLY_TABLE);
  const bool isTable = lua_istable(nScript::g_pLuaState, -1);
  lua_pop(nScript::g_pLuaState, 1);
  if (!isTable) THROW_GAME_EXCEPTION(script + ": the script sets no table " + BUTTERFLY_TABLE);
  const nScript::Table table(BUTTERFLY_TABLE);

  if (table.GetType("GDLList") != LUA_TTABLE)
    THROW_GAME_EXCEPTION(script + ": " + BUTTERFLY_TABLE + ".GDLList is missing or not a table");
  const nScript::Table models = table.GetTable("GDLList");
  for (int i = 1; i <= models.GetSize(); ++i) {
    if (models.GetType(i) != LUA_TSTRING)
      THROW_GAME_EXCEPTION(script + ": " + BUTTERFLY_TABLE + ".GDLList[" + std::to_string(i) + "] is not a model name");
    m_ModelNames.push_back(models.GetString(i));
  }
  if (m_ModelNames.empty()) THROW_GAME_EXCEPTION(script + ": " + BUTTERFLY_TABLE + ".GDLList names no model");
  if (table.GetType("Effect") != LUA_TSTRING)
    THROW_GAME_EXCEPTION(script + ": " + BUTTERFLY_TABLE + ".Effect is missing or not a string");
  m_sEffectName = table.GetString("Effect");

  m_fIdleNearEmitRadius = ButterflyNumber(table, "IdleNearEmitRadius", script);
  m_fIdleFarEmitRadius = ButterflyNumber(table, "IdleFarEmitRadius", script);
  m_fRunNearEmitRadius = ButterflyNumber(table, "RunNearEmitRadius", script);
  m_fRunFarEmitRadius = ButterflyNumber(table, "RunFarEmitRadius", script);
  m_fMinVel = ButterflyNumber(table, "MinVel", script);
  m_fMaxVel = ButterflyNumber(table, "MaxVel", script);
  m_nMaxRandomEmitRange = ContentInt(ButterflyNumber(table, "MaxRandomEmitRange", script), INT_MIN, INT_MAX, script,
                                     std::string(BUTTERFLY_TABLE) + ".MaxRandomEmitRange");
  m_nRandomEmitKeyValue = ContentInt(ButterflyNumber(table, "RandomEmitKeyValue", script), INT_MIN, INT_MAX, script,
                                     std::string(BUTTERFLY_TABLE) + ".RandomEmitKeyValue");
  m_fMinVelChangeTime = ButterflyNumber(table, "MinVelChangeTime", script);
  m_fMaxVelChangeTime = ButterflyNumber(table, "MaxVelChangeTime", script);
  m_fVelDisperseAngle = ButterflyNumber(table, "VelDisperseAngle", script);
  // The rise and the climb away divide by their times.
  m_fMinFlyUpTime = ButterflyPositive(table, "MinFlyUpTime", script);
  m_fMaxFlyUpTime = ButterflyPositive(table, "MaxFlyUpTime", script);
  m_fMinFlyHeight = ButterflyNumber(table, "MinFlyHeight", script);
  m_fMaxFlyHeight = ButterflyNumber(table, "MaxFlyHeight", script);
  m_fMinFlyTime = ButterflyNumber(table, "MinFlyTime", script);
  m_fMaxFlyTime = ButterflyNumber(table, "MaxFlyTime", script);
  m_fMinFlyAwayTime = ButterflyPositive(table, "MinFlyAwayTime", script);
  m_fMaxFlyAwayTime = ButterflyPositive(table, "MaxFlyAwayTime", script);
  m_fMinDisappearHeight = ButterflyNumber(table, "MinDisappearHeight", script);
  m_fMaxDisappearHeight = ButterflyNumber(table, "MaxDisappearHeight", script);
}

bool CButterflyManger::IsDaytime() {
  const CClock* clock = CSingleton<CClock>::m_instance;
  if (clock == nullptr) return false;
  return clock->GetHour() >= FIRST_DAY_HOUR && clock->GetHour() <= LAST_DAY_HOUR;
}

bool CButterflyManger::IsHeroOnGrass(D3DXVECTOR3& heroPosition) const {
  if (!CHostSlot<ITerrainHost>::Get().GetHeroPosition(heroPosition)) return false;
  // The grass map of the moment: it may be made after the manager, or not at all.
  const CGrassMap* grass = CSingleton<CGrassMap>::m_instance;
  return grass != nullptr && grass->IsGrassAt(heroPosition.x, heroPosition.z);
}

void CButterflyManger::Update(float /*elapsedMs*/) {
  if (!m_bEnabled) return;
  const float range = static_cast<float>(m_nMaxRandomEmitRange) * 1000.0f;
  const int lottery = static_cast<int>(RandBetween(0.0f, range) / 1000.0f);
  if (lottery != m_nRandomEmitKeyValue) return;
  D3DXVECTOR3 hero;
  if (!IsHeroOnGrass(hero) || !IsDaytime()) return;
  Release(hero);
}

void CButterflyManger::Release(const D3DXVECTOR3& hero) {
  // Only a collector can own the butterfly.
  if (m_pCollector == nullptr) return;
  const float lastModel = static_cast<float>(m_ModelNames.size() - 1);
  std::size_t model = static_cast<std::size_t>(RandBetween(0.0f, lastModel * 1000.0f) / 1000.0f);
  if (model >= m_ModelNames.size()) model = m_ModelNames.size() - 1;

  // A walking hero stands for the running one: butterflies start farther and flee from him.
  const bool running = CHostSlot<ITerrainHost>::Get().IsHeroMoving();
  const float nearRadius = running ? m_fRunNearEmitRadius : m_fIdleNearEmitRadius;
  const float farRadius = running ? m_fRunFarEmitRadius : m_fIdleFarEmitRadius;
  const float radius = RandBetween(nearRadius * 1000.0f, farRadius * 1000.0f) / 1000.0f;
  const D3DXVECTOR3 start = hero + RandomHeading(radius);

  ST_BUTTERFLY_FLIGHT flight;
  flight.m_fDisappearHeight = RandBetween(m_fMinDisappearHeight * 100.0f, m_fMaxDisappearHeight * 100.0f) / 100.0f;
  flight.m_fFlyAwayTime = RandBetween(m_fMinFlyAwayTime * 100.0f, m_fMaxFlyAwayTime * 100.0f) / 100.0f;
  flight.m_fFlyTime = RandBetween(m_fMinFlyTime * 100.0f, m_fMaxFlyTime * 100.0f) / 100.0f;
  flight.m_fFlyHeight = RandBetween(m_fMinFlyHeight * 100.0f, m_fMaxFlyHeight * 100.0f) / 100.0f;
  flight.m_fFlyUpTime = RandBetween(m_fMinFlyUpTime * 100.0f, m_fMaxFlyUpTime * 100.0f) / 100.0f;
  flight.m_fTurnMin = m_fMinVelChangeTime;
  flight.m_fTurnMax = m_fMaxVelChangeTime;
  flight.m_fTurnAngle = m_fVelDisperseAngle;

  D3DXVECTOR3 direction = running ? start - hero : RandomHeading(1.0f);
  direction.y = 0.0f;
  const float speed = RandBetween(m_fMinVel * 1000.0f, m_fMaxVel * 1000.0f) / 1000.0f;
  m_pCollector->AddObject(new CButterfly(m_ModelNames[model], m_pEffect, start, direction * speed, flight));
}
