// CEngine: the global Lua functions of the options screen and the main menu. Each reads its
// arguments by position, pushes its results and returns their count.
#include <lua.hpp>

#include "core/Input.h"
#include "core/Config.h"
#include "core/TruncateToInt.h"
#include "engine/Engine.h"
#include "platform/DebugOutput.h"
#include "script/LuaGate.h"
#include "terrain/Clock.h"
#include "platform/DIKeyCodes.h"
#include "render/PlayVideoClip.h"
#include "script/LuaGuard.h"
#include "script/Table.h"
#include "script/VM.h"
#include "world/WorldLevel.h"

namespace {

CEngine* Engine() { return CSingleton<CEngine>::m_instance; }

nScript::Table Options() { return nScript::Table("GUIScene").GetTable("Options"); }

// The bounds of the tree distances from GUIScene.Options (without a world forest).
struct ST_TREE_BOUNDS {
  float maxFade, maxVisible, minFade, minVisible, visibleDelta;
};

ST_TREE_BOUNDS ReadTreeBounds() {
  const nScript::Table options = Options();
  return {options.GetNumber("MaxFadeDist"), options.GetNumber("MaxVisibleDist"), options.GetNumber("MinFadeDist"),
          options.GetNumber("MinVisibleDist"), options.GetNumber("TreeVisibleDelta")};
}

// The fade distance as a percentage of its range, truncated towards zero. An empty range
// counts as fully out (100), rather than dividing by zero.
int TreePercent(const ST_TREE_BOUNDS& b, float fade) {
  const float range = b.maxFade - b.minFade;
  if (!(range > 0.0f)) return 100;
  return TruncateToInt(100.0f - (b.maxFade - fade) / range * 100.0f);
}

void SetTreeDist(float* dist, float fade, float visible, float delta) {
  dist[0] = fade;
  dist[1] = fade + 200.0f;
  dist[2] = visible;
  dist[3] = delta;
}

// The steps below work on the engine's distances; with a world level that has a forest
// they work on the forest's first tree batch instead, once the world level exists.

int LuaExitGame(lua_State* L) {
  CEngine* engine = Engine();
  engine->m_bShowCredits = lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1) != 0;
  engine->m_nState = ES_MAIN_MENU;
  return 0;
}

int LuaChangeSettings(lua_State* /*L*/) {
  // With a world level, the world level applies and saves the options itself.
  CWorldLevel* level = CEngine::GetWorldLevel();
  const bool written = level != nullptr ? level->SaveOptions() : Engine()->ApplySettings();
  if (!written) OutputDebugString("ChangeSettings: \"graphic.cfg\" could not be written; the options stay as they were\n");
  return 0;
}

int LuaTreeDistanceUp(lua_State* L) {
  CEngine* engine = Engine();
  const ST_TREE_BOUNDS b = ReadTreeBounds();
  float* dist = engine->m_fTreeDist;
  const float fadeStep = (b.maxFade - b.minFade) * 0.25f;
  const float visibleStep = (b.maxVisible - b.minVisible) * 0.25f;
  SetTreeDist(dist, dist[0] + fadeStep, dist[2] + visibleStep, b.visibleDelta);
  int result = 100;
  if (dist[0] >= b.maxFade) {
    SetTreeDist(dist, b.maxFade, b.maxVisible, b.visibleDelta);
  } else {
    result = TreePercent(b, dist[0]);
  }
  lua_pushnumber(L, result);
  return 1;
}

int LuaTreeDistanceDown(lua_State* L) {
  CEngine* engine = Engine();
  const ST_TREE_BOUNDS b = ReadTreeBounds();
  float* dist = engine->m_fTreeDist;
  const float fadeStep = (b.maxFade - b.minFade) * 0.25f;
  const float visibleStep = (b.maxVisible - b.minVisible) * 0.25f;
  SetTreeDist(dist, dist[0] - fadeStep, dist[2] - visibleStep, b.visibleDelta);
  int result = 0;
  if (dist[0] <= b.minFade) {
    SetTreeDist(dist, b.minFade, b.minVisible, b.visibleDelta);
  } else {
    result = TreePercent(b, dist[0]);
  }
  lua_pushnumber(L, result);
  return 1;
}

int LuaGetTreeDistCoef(lua_State* L) {
  lua_pushnumber(L, TreePercent(ReadTreeBounds(), Engine()->m_fTreeDist[0]));
  return 1;
}

int LuaGetTexQuality(lua_State* L) {
  lua_pushnumber(L, Engine()->m_nTexQuality);
  return 1;
}

int LuaSaveTreeDist(lua_State* /*L*/) {
  CEngine* engine = Engine();
  for (int i = 0; i < 4; ++i) engine->m_fSavedTreeDist[i] = engine->m_fTreeDist[i];
  return 0;
}

int LuaCancelTreeDist(lua_State* /*L*/) {
  CEngine* engine = Engine();
  for (int i = 0; i < 4; ++i) engine->m_fTreeDist[i] = engine->m_fSavedTreeDist[i];
  return 0;
}

// Scripts see the coefficient 3 - exponent: raising it lowers the exponent and brightens.
int LuaAddGammaRamp(lua_State* /*L*/) {
  CEngine* engine = Engine();
  engine->m_dGamma -= 0.1;
  engine->ApplyGamma();
  return 0;
}

int LuaDecGammaRamp(lua_State* /*L*/) {
  CEngine* engine = Engine();
  engine->m_dGamma += 0.1;
  engine->ApplyGamma();
  return 0;
}

int LuaGetGammaCoef(lua_State* L) {
  lua_pushnumber(L, 3.0f - static_cast<float>(Engine()->m_dGamma));
  return 1;
}

int LuaCancelGamma(lua_State* /*L*/) {
  CEngine* engine = Engine();
  engine->m_dGamma = 3.0 - Options().GetNumber("GammaDef");
  engine->ApplyGamma();
  return 0;
}

int LuaIsShiftDown(lua_State* L) {
  const CInput* input = Engine()->m_pInput;
  const bool down = input != nullptr && ((input->m_KeyState[DIK_LSHIFT] & 0x80) != 0 ||
                                         (input->m_KeyState[DIK_RSHIFT] & 0x80) != 0);
  lua_pushboolean(L, down);
  return 1;
}

}  // namespace

int CEngine::LuaPlayMovie(lua_State* L) {
  const char* name = lua_tostring(L, -1);
  if (name == nullptr) return luaL_error(L, "_PlayMovie: a video file name is expected");
  const CConfig* config = Engine()->m_pConfig;
  PlayVideoClip(name, config->m_nWidth, config->m_nHeight);
  return 0;
}

void CEngine::RegisterLuaFunctions() {
  lua_State* L = nScript::g_pLuaState;
  // In their fixed order. "ChangeContinent" waits for the world level and saved games.
  static constexpr struct {
    const char* name;
    lua_CFunction function;
  } FUNCTIONS[] = {
      {"ExitGame", CLuaGuard::Call<LuaExitGame>},
      {"ChangeSettings", CLuaGuard::Call<LuaChangeSettings>},
      {"TreeDistanceUp", CLuaGuard::Call<LuaTreeDistanceUp>},
      {"TreeDistanceDown", CLuaGuard::Call<LuaTreeDistanceDown>},
      {"PlayMenuMusic", CLuaGuard::Call<CEngine::LuaPlayMenuMusic>},
      {"GetTreeDistCoef", CLuaGuard::Call<LuaGetTreeDistCoef>},
      {"GetTexQuality", CLuaGuard::Call<LuaGetTexQuality>},
      {"SaveTreeDist", CLuaGuard::Call<LuaSaveTreeDist>},
      {"CancelTreeDist", CLuaGuard::Call<LuaCancelTreeDist>},
      {"AddGammaRamp", CLuaGuard::Call<LuaAddGammaRamp>},
      {"DecGammaRamp", CLuaGuard::Call<LuaDecGammaRamp>},
      {"GetGammaCoef", CLuaGuard::Call<LuaGetGammaCoef>},
      {"CancelGamma", CLuaGuard::Call<LuaCancelGamma>},
      {"IsShiftDown", CLuaGuard::Call<LuaIsShiftDown>},
  };
  // Each enters through the guard, so a program exception becomes a Lua error where a script
  // catches it.
  for (const auto& entry : FUNCTIONS) nScript::CLuaGate::Register(L, entry.name, entry.function);
  // The calendar's globals (Clock_AddMin and its kin) work on the clock of the world shown.
  CClock::RegisterLuaFunctions(L);
}
