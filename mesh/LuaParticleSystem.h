#pragma once
// The particle system that scripts create through the Lua class "ParticleSystem": loaded,
// started, moved and deleted by the script. It joins the scene that receives script
// objects, is never box-culled and stays active up to 15000 units from the camera. Its
// position is its OriginPos; the object itself stays at the origin of its parent space.
#include "mesh/ParticleSystem.h"
#include "script/LuaClass.h"
#include "script/iScriptable.h"

class CLuaParticleSystem : public NParticleSystem::CParticleSystem, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CLuaParticleSystem>* LuaMethods();

  static constexpr float SCRIPT_UPDATE_DISTANCE_SQ = 225000000.0f;  // 15000 squared

  // ParticleSystem:new(enabled, step): enabled (default false) lets the frame update run
  // the system; step is the fixed step in milliseconds.
  explicit CLuaParticleSystem(nScript::TableGet& args);
  CLuaParticleSystem(bool selfUpdate, CCollector* collector);
  ~CLuaParticleSystem() noexcept(false) override = default;

  // Runs the base update only with the self-update flag.
  void Update(float elapsedMs) override;
  void Push() override { CLuaClass<CLuaParticleSystem>::Push(this); }

  bool IsSelfUpdating() const { return m_bSelfUpdate; }

  int LuaLoadFromFile(nScript::TableGet& args);
  int LuaStart(nScript::TableGet& args);
  int LuaStop(nScript::TableGet& args);
  int LuaUpdate(nScript::TableGet& args);
  int LuaSetPos(nScript::TableGet& args);
  int LuaAddPos(nScript::TableGet& args);
  int LuaGetPos(nScript::TableGet& args);
  int LuaDelete(nScript::TableGet& args);
  int LuaGetNumAlive(nScript::TableGet& args);
  int LuaStarted(nScript::TableGet& args);
  int LuaSetTimeToUpdate(nScript::TableGet& args);

 private:
  bool m_bSelfUpdate = false;
};

// Deletes a script-bound object from one of its own Lua methods: the value it was called
// through is cleared and the object goes when the method returns, so that any later call
// through any value of it fails with the binding's "self == 0" error.
void DeleteFromScript(nScript::iScriptable* object);

// Registers the Lua class "ParticleSystem" (the engine's class list calls it).
void RegisterParticleSystemClass();
