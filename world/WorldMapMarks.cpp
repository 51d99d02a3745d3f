#include "world/WorldMapMarks.h"

#include <initializer_list>
#include <string>

#include <lua.hpp>

#include "core/Singleton.h"
#include "render/UpdateRenderList.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/VM.h"
#include "terrain/MapHeight.h"
#include "world/EnemyArmy.h"
#include "world/Hero.h"
#include "world/Town.h"
#include "world/WorldLevel.h"

namespace {

// Appends {name, x, z} to the table on the top of the stack.
void PushPlace(lua_State* L, int index, const std::string& name, float x, float z) {
  lua_createtable(L, 3, 0);
  lua_pushstring(L, name.c_str());
  lua_rawseti(L, -2, 1);
  lua_pushnumber(L, x);
  lua_rawseti(L, -2, 2);
  lua_pushnumber(L, z);
  lua_rawseti(L, -2, 3);
  lua_rawseti(L, -2, index);
}

void PushNumbers(lua_State* L, std::initializer_list<float> numbers) {
  lua_createtable(L, static_cast<int>(numbers.size()), 0);
  int i = 0;
  for (float n : numbers) {
    lua_pushnumber(L, n);
    lua_rawseti(L, -2, ++i);
  }
}

int LuaWorldMapMarks(lua_State* L) {
  CWorldLevel* level = CWorldLevel::s_pEngineLevel;
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  if (level == nullptr || CSingleton<CMapHeight>::m_instance == nullptr ||
      !CSingleton<CMapHeight>::m_instance->GetExtent(minX, maxX, minZ, maxZ)) {
    lua_pushnil(L);
    return 1;
  }
  // A table of its own, not yet the script's: its fields are stored raw.
  lua_createtable(L, 0, 4);
  lua_pushliteral(L, "extent");
  PushNumbers(L, {minX, maxX, minZ, maxZ});
  lua_rawset(L, -3);
  if (level->m_pHero != nullptr) {
    lua_pushliteral(L, "hero");
    PushNumbers(L, {level->m_pHero->m_vPosition.x, level->m_pHero->m_vPosition.z});
    lua_rawset(L, -3);
  }
  lua_pushliteral(L, "towns");
  lua_newtable(L);
  int count = 0;
  if (level->m_pTowns != nullptr)
    for (CUpdateObject* object : level->m_pTowns->GetObjects())
      if (const auto* town = dynamic_cast<const Town*>(object))
        PushPlace(L, ++count, town->GetName(), town->m_vPosition.x, town->m_vPosition.z);
  lua_rawset(L, -3);
  lua_pushliteral(L, "armies");
  lua_newtable(L);
  count = 0;
  for (CUpdateObject* object : level->GetObjects())
    if (const auto* army = dynamic_cast<const EnemyArmy*>(object); army != nullptr && army->IsEnabled())
      PushPlace(L, ++count, army->GetName(), army->GetX(), army->GetZ());
  lua_rawset(L, -3);
  return 1;
}

}  // namespace

void RegisterWorldMapMarks() {
  nScript::CLuaGate::Register(nScript::g_pLuaState, "WorldMapMarks", CLuaGuard::Call<LuaWorldMapMarks>);
}
