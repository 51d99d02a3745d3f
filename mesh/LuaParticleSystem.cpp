/*
 * Exposes a particle system to Lua: each Lua method reads its arguments from a TableGet, acts on
 * the system and returns the number of results it gives the script. Time advances either through
 * the frame's Update, when the self-update flag is set, or through the script's own Update calls,
 * which simulate directly and ignore that flag. LuaMethods ties the script names to the methods,
 * and RegisterParticleSystemClass must run before scripts can use the class.
 */
#include "mesh/LuaParticleSystem.h"

#include "core/Scene.h"
#include "script/LuaClassBase.h"
#include "script/ScriptObjectScene.h"
#include "script/TableGive.h"

namespace {

// Whether argument i was given and is not nil.
bool HasArgument(const nScript::TableGet& args, int i) {
  // The count is tested as well because lua_isnil is false for a position past the top of the
  // stack: Lua reports that as none, not nil.
  const int index = args.StackIndex(i);
  return index != 0 && i <= args.m_nCount && !lua_isnil(nScript::g_pLuaState, index);
}

}  // namespace

void DeleteFromScript(nScript::iScriptable* object) {
  // Argument 1 of the running method is the value the script called through.
  if (ST_LUA_OBJECT* block = CLuaClassBase::ToObject(nScript::g_pLuaState, 1)) block->object = nullptr;
  // Only a flag is set, since the method that called this is still running on the object.
  object->m_bDeletePending = true;
}

CLuaParticleSystem::CLuaParticleSystem(bool selfUpdate, CCollector* collector)
    : CParticleSystem(std::string(), nullptr, false), m_bSelfUpdate(selfUpdate) {
  if (collector != nullptr) collector->AddObject(this);
  SetUpdateDistanceSq(SCRIPT_UPDATE_DISTANCE_SQ);
}

// Without a script scene the collector is null and the system joins none. The step of the base
// stays in force unless a second argument is given.
CLuaParticleSystem::CLuaParticleSystem(nScript::TableGet& args)
    : CLuaParticleSystem(HasArgument(args, 1) && static_cast<bool>(args[1]),
                         g_pScriptObjectScene != nullptr ? static_cast<CCollector*>(g_pScriptObjectScene) : nullptr) {
  if (HasArgument(args, 2)) m_fStep = static_cast<float>(args[2]);
}

void CLuaParticleSystem::Update(float elapsedMs) {
  if (m_bSelfUpdate) CParticleSystem::Update(elapsedMs);
}

int CLuaParticleSystem::LuaLoadFromFile(nScript::TableGet& args) {
  LoadFromFile(args.GetString(1));
  return 0;
}

int CLuaParticleSystem::LuaStart(nScript::TableGet& args) {
  // A missing or nil argument counts as 0.
  Start(0, HasArgument(args, 1) ? static_cast<float>(args[1]) : 0.0f);
  return 0;
}

int CLuaParticleSystem::LuaStop(nScript::TableGet& /*args*/) {
  // Ends emission only; particles already alive are not removed here.
  m_IsEmitting.m_Value = false;
  return 0;
}

int CLuaParticleSystem::LuaUpdate(nScript::TableGet& /*args*/) {
  // Emits and moves in one call, whatever the self-update flag says.
  Simulate(SF_EMIT | SF_MOVE);
  return 0;
}

int CLuaParticleSystem::LuaSetPos(nScript::TableGet& args) {
  m_OriginPos.Set(D3DXVECTOR3(args[1], args[2], args[3]));
  return 0;
}

int CLuaParticleSystem::LuaAddPos(nScript::TableGet& args) {
  // The offset is added to the current origin, so repeated calls accumulate, unlike SetPos.
  m_OriginPos.Set(m_OriginPos.Get() + D3DXVECTOR3(args[1], args[2], args[3]));
  return 0;
}

int CLuaParticleSystem::LuaGetPos(nScript::TableGet& /*args*/) {
  const D3DXVECTOR3 p = m_OriginPos.Get();
  nScript::TableGive out;
  out << p.x << p.y << p.z;
  return out.m_nCount;
}

int CLuaParticleSystem::LuaDelete(nScript::TableGet& /*args*/) {
  DeleteFromScript(this);
  return 0;
}

int CLuaParticleSystem::LuaGetNumAlive(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_NumAlive.Get();
  return out.m_nCount;
}

int CLuaParticleSystem::LuaStarted(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_IsEmitting.Get();
  return out.m_nCount;
}

int CLuaParticleSystem::LuaSetTimeToUpdate(nScript::TableGet& args) {
  // Replaces the same step that the second constructor argument sets.
  m_fStep = static_cast<float>(args[1]);
  return 0;
}

const ST_LUA_METHOD<CLuaParticleSystem>* CLuaParticleSystem::LuaMethods() {
  // The null row marks the end of the table and must stay last. The array is static, so the
  // returned pointer stays valid after the call.
  static const ST_LUA_METHOD<CLuaParticleSystem> methods[] = {
      {"LoadFromFile", &CLuaParticleSystem::LuaLoadFromFile},
      {"Start", &CLuaParticleSystem::LuaStart},
      {"Stop", &CLuaParticleSystem::LuaStop},
      {"Update", &CLuaParticleSystem::LuaUpdate},
      {"SetPos", &CLuaParticleSystem::LuaSetPos},
      {"AddPos", &CLuaParticleSystem::LuaAddPos},
      {"GetPos", &CLuaParticleSystem::LuaGetPos},
      {"Delete", &CLuaParticleSystem::LuaDelete},
      {"GetNumAlive", &CLuaParticleSystem::LuaGetNumAlive},
      {"Started", &CLuaParticleSystem::LuaStarted},
      {"SetTimeToUpdate", &CLuaParticleSystem::LuaSetTimeToUpdate},
      {nullptr, nullptr}};
  return methods;
}

void RegisterParticleSystemClass() { CLuaClass<CLuaParticleSystem>::Register("ParticleSystem"); }
