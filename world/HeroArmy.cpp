#include "world/HeroArmy.h"

#include <cmath>
#include <map>
#include <vector>

#include "core/Collector.h"
#include "core/UtilityFunctions.h"
#include "script/LuaGate.h"
#include "script/VM.h"
#include "world/Hero.h"
#include "world/WorldHeroCreature.h"

CHeroArmy::CHeroArmy(CCollector* collector)
    : m_Table("HeroArmy"), m_pHero(CHero::Instance()), m_pCollector(collector) {
  m_instance = this;
  m_vAnchor = m_pHero->m_vPosition;
  m_fAnchorYaw = m_pHero->m_vRotation.y;
  m_sStandardModel =
      nScript::Table("Standard").GetTable(m_Table.GetString("Standard").c_str()).GetString("WorldFileName");
  if (m_Table.IsFunction("Init")) {
    lua_State* L = nScript::g_pLuaState;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Table.m_nRef);
    nScript::CLuaGate::GetField(L, -1, "Init");
    lua_insert(L, -2);
    nScript::CLuaGate::Call(L, 1, 0);
  }
  Rebuild();
}

CHeroArmy::~CHeroArmy() noexcept(false) {
  std::list<CWorldHeroCreature*> figures;
  figures.swap(m_Figures);
  for (CWorldHeroCreature* figure : figures) delete figure;
  if (m_instance == this) m_instance = nullptr;
}

void CHeroArmy::Rebuild() {
  // The figures there are, by creature, in their order.
  std::map<std::string, std::vector<CWorldHeroCreature*>> left;
  for (CWorldHeroCreature* figure : m_Figures) left[figure->GetCreatureName()].push_back(figure);
  m_Figures.clear();

  const nScript::Table troops = m_Table.GetTable("Troops");
  const int troopCount = troops.GetSize();
  for (int t = 1; t <= troopCount; ++t) {
    const nScript::Table troop = troops.GetTable(t);
    const std::string name = troop.GetString("Unit");
    if (name == "Hero") continue;
    const int count = troop.GetTable("Units").GetSize();
    for (int j = 0; j < count; ++j) {
      const bool first = j == 0;
      std::vector<CWorldHeroCreature*>& pool = left[name];
      if (pool.empty()) {
        m_Figures.push_back(NewFigure(name, first));
        continue;
      }
      // A left-over figure that already carries a standard exactly when it should;
      // otherwise the last one, given or stripped of the standard.
      auto it = pool.begin();
      while (it != pool.end() && (*it)->HasStandard() != first) ++it;
      if (it == pool.end()) {
        it = pool.end() - 1;
        if (first) {
          (*it)->SetStandard(m_sStandardModel);
        } else {
          (*it)->RemoveStandard();
        }
      }
      m_Figures.push_back(*it);
      pool.erase(it);
    }
  }
  for (auto& [name, pool] : left) {
    for (CWorldHeroCreature* figure : pool) delete figure;
  }
}

int CHeroArmy::LuaRebuild(lua_State* /*L*/) {
  Rebuild();
  return 0;
}

CWorldHeroCreature* CHeroArmy::NewFigure(const std::string& name, bool first) {
  auto* figure = new CWorldHeroCreature(name);
  if (first) figure->SetStandard(m_sStandardModel);
  if (m_pCollector != nullptr) m_pCollector->AddObjectNotOwned(figure);
  PlaceFigure(figure);
  return figure;
}

void CHeroArmy::PlaceFigure(CWorldHeroCreature* figure) {
  const nScript::Table forming = m_Table.GetTable("Forming");
  const float w = forming.GetNumber("w");
  const float h = forming.GetNumber("h");
  const D3DXVECTOR3 offset(RandomFloat(-w / 2.0f, w / 2.0f, 100.0f), 0.0f, RandomFloat(0.0f, h, 100.0f));
  const D3DXVECTOR3 base = m_pHero->IsInTown() ? m_vAnchor : m_pHero->m_vPosition;
  figure->PlaceInFormation(offset, base, m_fAnchorYaw);
  const D3DXVECTOR3& hero = m_pHero->m_vPosition;
  const D3DXVECTOR3& p = figure->m_vPosition;
  float yaw = std::atan2(hero.x - p.x, hero.z - p.z) * 57.29578f;
  if (yaw < 0.0f) yaw += 360.0f;
  figure->RotateTo(yaw, 0);
}

void CHeroArmy::Reposition() {
  for (CWorldHeroCreature* figure : m_Figures) PlaceFigure(figure);
}

void CHeroArmy::SetAnchor(const D3DXVECTOR3& position, float yaw) {
  m_vAnchor = position;
  m_fAnchorYaw = yaw;
}

void CHeroArmy::Push() { lua_pushnil(nScript::g_pLuaState); }
