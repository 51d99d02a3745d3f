#include "world/ScriptManager.h"

#include "render/CameraScript.h"
#include "script/LOLuaFunction.h"
#include "script/LOTable.h"
#include "script/LuaLayer.h"
#include "world/ActionScript.h"

ScriptManager::ScriptManager() : CRenderObject(std::string(), nullptr) {}

ScriptManager::~ScriptManager() noexcept(false) = default;

void ScriptManager::Load() {
  m_Scenes.clear();
  m_pRoot.Release();
  lua::DoFile("ScriptScene");
  m_pRoot = lua::GetGlobalTable()->GetTable("ScriptScene");
  // The walk moves one child object from field to field; each scene keeps a copy.
  const CRefPtr<lua::CLOTable> child = m_pRoot->GetFirstChild();
  if (!child) return;
  for (; child->m_nType == LUA_TTABLE; child->NextSibling()) {
    ST_SCENE scene;
    scene.m_pTable = new lua::CLOTable(*child);
    scene.m_pNeedStart = scene.m_pTable->GetFunction("NeedStart");
    scene.m_pScript = scene.m_pTable->GetTable("Script");
    scene.m_pCamera = scene.m_pTable->Get("Camera");
    m_Scenes.push_back(std::move(scene));
  }
}

void ScriptManager::Update(float /*elapsedMs*/) {
  lua_State* L = lua::g_pLuaState;
  for (auto it = m_Scenes.begin(); it != m_Scenes.end(); ++it) {
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, it->m_pNeedStart->m_nRef);
    lua::CallFunction(0);
    const bool start = lua_gettop(L) > top && lua_toboolean(L, top + 1) != 0;
    lua_settop(L, top);
    if (!start) continue;

    if (it->m_pCamera && it->m_pCamera->m_nType == LUA_TTABLE)
      CSingleton<CameraScript>::Instance()->Play(it->m_pCamera->GetTable());
    CSingleton<ActionScript>::Instance()->Start(it->m_pScript.Get());
    m_Scenes.erase(it);
    return;
  }
}
