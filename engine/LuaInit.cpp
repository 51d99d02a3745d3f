#include "engine/LuaInit.h"

#include "mesh/LuaParticleSystem.h"
#include "mesh/ParticleSystemMesh.h"
#include "render/RenderString.h"
#include "script/LuaLayer.h"
#include "script/LuaTableObject.h"

void CLuaInit::RegisterAll() {
  if (!m_bFirstRun) return;
  m_bFirstRun = false;

  // The table objects, in this order, each with the global collector:
  // "String", then "LuaWrapper" (waits for the script helpers), "CWorldHero" and
  // "CBorder" (wait for the world map).
  CLuaTableObject<CRenderString>::Register("String");

  // The class tables, in their fixed order (CLuaClass<T>::Register). The rows whose classes
  // do not exist yet (GUI elements and screens, render objects for scripts, world units,
  // triggers, battle, sound managers, editor) join in their places when they do.
  RegisterParticleSystemMeshClass();  // 1 "ParticleSystemMesh"
  RegisterParticleSystemClass();      // 9 "ParticleSystem"

  lua::DoFile("MainInit");
}
