#include "world/ActionScript.h"

#include "core/GameException.h"
#include "render/Camera.h"
#include "script/LOLuaFunction.h"
#include "script/LOTable.h"
#include "script/LuaLayer.h"
#include "world/Hero.h"
#include "world/ScriptTime.h"

namespace {

constexpr float SCENE_CAMERA_DISTANCE = 10.0f;

}  // namespace

ActionScript::ActionScript() : CRenderObject(std::string(), nullptr) {}

// The members release the function and the table.
ActionScript::~ActionScript() noexcept(false) = default;

void ActionScript::ToggleHeroCameraFollow() {
  CHero* hero = CHero::Instance();
  hero->m_bCameraFollow = !hero->m_bCameraFollow;
}

void ActionScript::Start(lua::CLOTable* steps) {
  if (steps == nullptr) THROW_GAME_EXCEPTION("ActionScript::Start: no steps");
  CHero::Instance();  // a scene follows the hero: without one this throws before anything changes
  // A handle of our own to the same Lua table, named by the table's path but with no
  // parent: the caller's table may be the child of a scene entry that goes away as soon as
  // the scene has started, and a message about a broken step would follow that parent.
  lua_State* L = lua::g_pLuaState;
  lua_rawgeti(L, LUA_REGISTRYINDEX, steps->m_nRef);
  m_pSteps = new lua::CLOTable(-1, steps->GetPath());
  m_nStep = 0;
  NextStep();
  m_fElapsed = 0.0f;
  m_bActive = true;
  ToggleHeroCameraFollow();
  CCamera* camera = CSingleton<CCamera>::Instance();
  camera->m_fDistance = SCENE_CAMERA_DISTANCE;
  camera->m_bOrbitChanged = true;
}

void ActionScript::NextStep() {
  ++m_nStep;
  // Cleared first: a step that cannot be read leaves no function and no time to wait for,
  // and the next update ends the scene instead of calling the previous step again.
  m_pFunction.Release();
  m_fStepTime = 0.0f;
  if (m_nStep > static_cast<unsigned>(m_pSteps->GetSize())) return;
  const float index = static_cast<float>(m_nStep);
  const CRefPtr<lua::CLOTable> step = m_pSteps->GetTable(index);
  const float time = ParseScriptTime(step->GetString("InitTime").c_str());
  // Called later through its registry reference alone, so it does not need its parent.
  m_pFunction = step->GetFunction("Do");
  m_fStepTime = time;
}

void ActionScript::Update(float elapsedMs) {
  if (!m_bActive) return;
  m_fElapsed += elapsedMs;
  if (m_fElapsed < m_fStepTime) return;
  lua_State* L = lua::g_pLuaState;
  do {
    // No function: the steps are over (or the next one could not be read).
    if (!m_pFunction) {
      Finish();
      return;
    }
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_pFunction->m_nRef);
    lua::CallFunction(0);
    lua_settop(L, top);  // the results are not used
    NextStep();
  } while (!m_pFunction || m_fElapsed >= m_fStepTime);
}

void ActionScript::Finish() {
  m_bActive = false;
  ToggleHeroCameraFollow();
}
