// The Lua face of CParticleSystemMesh: the methods of "ParticleSystemMesh" in the order of
// its method table.
#include "mesh/LuaParticleSystem.h"
#include "mesh/MeshObject3D.h"
#include "mesh/ParticleSystemMesh.h"
#include "script/TableGive.h"

int CParticleSystemMesh::LuaStart(nScript::TableGet& /*args*/) {
  for (auto& system : m_Systems) system->Start(0, 0.0f);
  m_fFrameAccum = 0.0f;
  m_fStartingTimer = 0.0f;
  m_bRunning = true;
  m_bStopping = false;
  m_bStarting = true;
  Show();
  return 0;
}

int CParticleSystemMesh::LuaUpdate(nScript::TableGet& /*args*/) {
  for (auto& system : m_Systems) system->FixedUpdate();
  if (m_bDrawModel && m_pModel != nullptr) m_pModel->FixedUpdate();
  return 0;
}

int CParticleSystemMesh::LuaSetPos(nScript::TableGet& args) {
  m_vPreviousPosition = m_vPosition;
  m_vPosition = D3DXVECTOR3(args[1], args[2], args[3]);
  m_bPositionDirty = true;
  return 0;
}

int CParticleSystemMesh::LuaAddPos(nScript::TableGet& args) {
  m_vPosition += D3DXVECTOR3(args[1], args[2], args[3]);
  m_bPositionDirty = true;
  return 0;
}

int CParticleSystemMesh::LuaGetPos(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_vPosition.x << m_vPosition.y << m_vPosition.z;
  return out.m_nCount;
}

int CParticleSystemMesh::LuaDelete(nScript::TableGet& /*args*/) {
  DeleteFromScript(this);
  return 0;
}

int CParticleSystemMesh::LuaGetNumAlive(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << GetNumAlive();
  return out.m_nCount;
}

int CParticleSystemMesh::LuaStarted(nScript::TableGet& /*args*/) {
  bool started = m_bRunning;
  for (const auto& system : m_Systems) started = started || system->m_IsEmitting.Get();
  nScript::TableGive out;
  out << started;
  return out.m_nCount;
}

int CParticleSystemMesh::LuaSetTimeToUpdate(nScript::TableGet& args) {
  m_fStep = static_cast<float>(args[1]);
  return 0;
}

int CParticleSystemMesh::LuaSetAnimRange(nScript::TableGet& args) {
  SetAnimRange(args[1], args[2]);
  return 0;
}

int CParticleSystemMesh::LuaStartAnim(nScript::TableGet& args) {
  StartAnim(static_cast<bool>(args[1]));
  return 0;
}

int CParticleSystemMesh::LuaStopAnim(nScript::TableGet& /*args*/) {
  StopAnim();
  return 0;
}

int CParticleSystemMesh::LuaAnimStarted(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_bAnimRunning;
  return out.m_nCount;
}

int CParticleSystemMesh::LuaStop(nScript::TableGet& /*args*/) {
  for (auto& system : m_Systems) system->m_IsEmitting.m_Value = false;
  m_bStopping = true;
  m_fStoppingTimer = 0.0f;
  return 0;
}

int CParticleSystemMesh::LuaStarting(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_bStarting;
  return out.m_nCount;
}

int CParticleSystemMesh::LuaStopping(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_bStopping;
  return out.m_nCount;
}

int CParticleSystemMesh::LuaHide(nScript::TableGet& /*args*/) {
  m_bVisible = false;
  return 0;
}

int CParticleSystemMesh::LuaShow(nScript::TableGet& /*args*/) {
  m_bVisible = true;
  return 0;
}

int CParticleSystemMesh::LuaAddRot(nScript::TableGet& args) {
  m_vRotation += D3DXVECTOR3(args[1], args[2], args[3]);
  m_bRotationDirty = true;
  return 0;
}

const ST_LUA_METHOD<CParticleSystemMesh>* CParticleSystemMesh::LuaMethods() {
  using C = CParticleSystemMesh;
  static const ST_LUA_METHOD<C> methods[] = {
      {"Start", &C::LuaStart},           {"Update", &C::LuaUpdate},
      {"SetPos", &C::LuaSetPos},         {"AddPos", &C::LuaAddPos},
      {"GetPos", &C::LuaGetPos},         {"Delete", &C::LuaDelete},
      {"GetNumAlive", &C::LuaGetNumAlive}, {"Started", &C::LuaStarted},
      {"SetTimeToUpdate", &C::LuaSetTimeToUpdate}, {"SetAnimRange", &C::LuaSetAnimRange},
      {"StartAnim", &C::LuaStartAnim},   {"StopAnim", &C::LuaStopAnim},
      {"AnimStarted", &C::LuaAnimStarted}, {"Stop", &C::LuaStop},
      {"Starting", &C::LuaStarting},     {"Stopping", &C::LuaStopping},
      {"Hide", &C::LuaHide},             {"Show", &C::LuaShow},
      {"AddRot", &C::LuaAddRot},         {nullptr, nullptr}};
  return methods;
}

void RegisterParticleSystemMeshClass() { CLuaClass<CParticleSystemMesh>::Register("ParticleSystemMesh"); }
