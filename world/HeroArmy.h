#pragma once
// The hero's army on the world map: the troops of the Lua table HeroArmy shown as creature
// figures that follow the hero in a loose formation (HeroArmy.Forming: w wide, h deep); the
// first figure of each troop carries the army's standard (Standard[HeroArmy.Standard]).
// One army at a time; it owns its figures. Its saved state is nothing.
#include <list>
#include <string>

#include "core/Singleton.h"
#include "platform/D3DX9Math.h"
#include "script/Serializable.h"
#include "script/Table.h"
#include "script/iScriptable.h"

class CCollector;
class CHero;
class CWorldHeroCreature;

class CHeroArmy : public Singleton<CHeroArmy>, public Serializable, public nScript::iScriptable {
 public:
  // Takes the table HeroArmy, the current hero, its place and yaw as the anchor; calls
  // HeroArmy:Init() when the table has one; builds the figures. New figures are lent to
  // the collector (when given) for their updates and drawing.
  explicit CHeroArmy(CCollector* collector);
  ~CHeroArmy() noexcept(false) override;

  // Figures for HeroArmy.Troops again, reusing those of the same creature (see the source).
  void Rebuild();
  // Rebuild as a script-style entry (nothing registers it).
  int LuaRebuild(lua_State* L);
  // Every figure at a new random place of the formation around the hero, facing the hero.
  void Reposition();
  void SetAnchor(const D3DXVECTOR3& position, float yaw);

  void Save(nScript::Table& /*target*/) override {}
  void Load(nScript::Table& /*source*/) override {}
  // No Lua class stands for the army: scripts get nil.
  void Push() override;

  const char* GetName() const override { return "HeroArmy"; }
  const std::list<CWorldHeroCreature*>& GetFigures() const { return m_Figures; }
  const std::string& GetStandardModel() const { return m_sStandardModel; }

 private:
  CWorldHeroCreature* NewFigure(const std::string& name, bool first);
  // A random place of the formation and the turn towards the hero.
  void PlaceFigure(CWorldHeroCreature* figure);

  std::list<CWorldHeroCreature*> m_Figures;
  nScript::Table m_Table;
  CHero* m_pHero = nullptr;
  D3DXVECTOR3 m_vAnchor{0, 0, 0};
  float m_fAnchorYaw = 0.0f;
  std::string m_sStandardModel;
  CCollector* m_pCollector = nullptr;
};
