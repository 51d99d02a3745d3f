#pragma once
// An enemy army on the world map: a circle holding a group of world figures. Near the camera
// and on screen it steps and draws its figures; when it is aggressive and the hero walks
// into its circle it names itself the attacker (TacticLevel.armyWhoAttack =
// WorldLevel.Armys[name]) and asks the world level for the battle; within 50 units of the
// circle its figures stop and face the hero, further out they wander again.
//
// The army owns its figures and deletes them with itself. A figure joins one army at most;
// adding it again is ignored, adding it to another army moves it there.
#include <list>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"
#include "script/LuaClass.h"
#include "script/iScriptable.h"

class CCollector;
class CWorldUnit;

class EnemyArmy : public CRenderObject, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<EnemyArmy>* LuaMethods();

  // The band around the circle in which the figures stop and face the hero.
  static constexpr float STOP_BAND = 50.0f;

  // EnemyArmy:new(x, z, radius, name).
  explicit EnemyArmy(nScript::TableGet& args);
  EnemyArmy(float x, float z, float radius, const std::string& name);
  ~EnemyArmy() noexcept(false) override;

  void Push() override { CLuaClass<EnemyArmy>::Push(this); }

  void Update(float elapsedMs) override;
  void Render() override;

  // Appends the figure (once), makes it wander and takes the figures' standard distance.
  void AddUnit(CWorldUnit* unit);
  // Takes every occurrence of the figure out of the list; the figure is neither deleted nor
  // told (it keeps pointing at the army). The army remembers it, so that a figure that
  // outlives the army is told then and keeps no dangling pointer.
  void DelUnit(CWorldUnit* unit);
  // Called by a figure that is being deleted: it leaves the lists.
  void ForgetUnit(CWorldUnit* unit);

  float DistanceSq(const D3DXVECTOR3& point) const;
  float GetX() const { return m_fX; }
  float GetZ() const { return m_fZ; }
  float GetRadius() const { return m_fRadius; }
  const std::list<CWorldUnit*>& GetUnits() const { return m_Units; }
  bool IsEnabled() const { return m_bEnabled; }
  bool IsArmyVisible() const { return m_bArmyVisible; }
  bool IsAggressive() const { return m_bAggressive; }
  bool AreUnitsStopped() const { return m_bUnitsStopped; }
  void SetAggressive(bool aggressive) { m_bAggressive = aggressive; }
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }

  // The squared camera distance within which armies work, one value for all (0: none works).
  static float GetVisibilityDistanceSq() { return s_fVisibilityDistanceSq; }
  static void SetVisibilityDistanceSq(float distanceSq) { s_fVisibilityDistanceSq = distanceSq; }

  // Where new armies go when no world level is current (tests, tools); null: nowhere.
  static inline CCollector* s_pFallbackCollector = nullptr;
  // Asks the current world level for the battle (nothing without one).
  static void RequestBattleOfCurrentLevel(bool confirm);
  // Test seam: how an army asks for its battle. Production code never sets it; tests of the
  // armies count the requests instead.
  static inline void (*s_testSeamRequestBattle)(bool confirm) = &RequestBattleOfCurrentLevel;
  // Asks for the battle through the seam.
  static void RequestBattle(bool confirm) { s_testSeamRequestBattle(confirm); }

  int LuaAddUnit(nScript::TableGet& args);
  int LuaDelUnit(nScript::TableGet& args);
  int LuaSetPos(nScript::TableGet& args);
  int LuaSetRadius(nScript::TableGet& args);
  int LuaDisable(nScript::TableGet& args);
  int LuaEnable(nScript::TableGet& args);
  int LuaSetAgressive(nScript::TableGet& args);

 private:
  void Construct(const std::string& name);
  // The attack: the army names itself in TacticLevel and asks for the battle.
  void Attack();
  CWorldUnit* UnitArgument(const nScript::TableGet& args) const;

  std::list<CWorldUnit*> m_Units;
  std::vector<CWorldUnit*> m_UpdateOrder;  // the figures as an update walks them
  std::list<CWorldUnit*> m_Released;  // taken out by DelUnit, still pointing here
  float m_fX = 0.0f;
  float m_fZ = 0.0f;
  float m_fRadius = 0.0f;
  bool m_bEnabled = true;
  bool m_bArmyVisible = true;
  bool m_bAggressive = false;
  bool m_bUnitsStopped = false;
  bool m_bDeleting = false;

  static inline float s_fVisibilityDistanceSq = 0.0f;
};

// The Lua class "EnemyArmy", registered with the other classes.
void RegisterEnemyArmyClass();
