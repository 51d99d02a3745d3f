#pragma once
// The scripted scenes of the world map, read from the script "ScriptScene": the global
// table ScriptScene holds one table per scene,
//   { NeedStart = function() ... end,  -- a true result starts the scene
//     Script = { {InitTime = "m:s:f", Do = function() ... end}, ... },
//     Camera = { camera keys } }        -- optional, played by CameraScript
// Every update asks the scenes in order; the first that wants to start starts its camera
// path and its steps (ActionScript) and leaves the list: each scene plays at most once.
// A render object that draws nothing.
#include <list>

#include "core/RefPtr.h"
#include "core/Singleton.h"
#include "render/RenderObject.h"

namespace lua {
class CLOLuaFunction;
class CLOTable;
class CLuaObject;
}  // namespace lua

class ScriptManager : public CRenderObject, public CSingleton<ScriptManager> {
 public:
  // One scene. Members go in reverse order: Camera, Script, NeedStart, the table.
  struct ST_SCENE {
    CRefPtr<lua::CLOTable> m_pTable;
    CRefPtr<lua::CLOLuaFunction> m_pNeedStart;
    CRefPtr<lua::CLOTable> m_pScript;
    CRefPtr<lua::CLuaObject> m_pCamera;
  };

  ScriptManager();
  ~ScriptManager() noexcept(false) override;

  void Render() override {}
  // Starts the first scene whose NeedStart is true; the Lua stack is left as it was.
  void Update(float elapsedMs) override;

  // Runs "ScriptScene" and lists its scenes in Lua's iteration order. A scene without a
  // NeedStart function or a Script table throws CGameException.
  void Load();

  std::size_t GetSceneCount() const { return m_Scenes.size(); }

  // The ScriptScene table outlives the scenes: their tables name themselves through it.
  CRefPtr<lua::CLOTable> m_pRoot;
  std::list<ST_SCENE> m_Scenes;
};
