#include "script/LuaGuard.h"

#include "script/LuaGate.h"
#include "script/ScriptLimits.h"

namespace {

struct ST_CATCHER {
  lua_CFunction function;
  bool converts;
};

// pcall, xpcall, the protected-call frame and the console's line runner.
constexpr int MAX_CATCHERS = 8;
ST_CATCHER g_Catchers[MAX_CATCHERS];
int g_nCatchers = 0;

// The frame of ProtectedCall: calls what lies above it with everything as arguments.
int CallAbove(lua_State* L) {
  nScript::CLuaGate::Call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

const lua_CFunction g_pfnProtectedFrame = CLuaGuard::Call<CallAbove>;

const ST_CATCHER* FindCatcher(lua_CFunction function) {
  if (function == g_pfnProtectedFrame) {
    static const ST_CATCHER frame{g_pfnProtectedFrame, true};
    return &frame;
  }
  for (int i = 0; i < g_nCatchers; ++i) {
    if (g_Catchers[i].function == function) return &g_Catchers[i];
  }
  return nullptr;
}

}  // namespace

bool CLuaGuard::LuaCatches(lua_State* L) {
  if (!lua_checkstack(L, 2)) return false;
  const bool mainThread = lua_pushthread(L) == 1;
  lua_pop(L, 1);
  if (!mainThread) return true;
  lua_Debug frame;
  for (int level = 0; lua_getstack(L, level, &frame) != 0; ++level) {
    lua_getinfo(L, "f", &frame);
    const lua_CFunction function = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    if (function == nullptr) continue;
    if (const ST_CATCHER* catcher = FindCatcher(function)) return catcher->converts;
  }
  return false;
}

void CLuaGuard::AddCatcher(lua_CFunction function, bool converts) {
  if (function == nullptr) return;
  for (int i = 0; i < g_nCatchers; ++i) {
    if (g_Catchers[i].function == function) {
      g_Catchers[i].converts = converts;
      return;
    }
  }
  if (g_nCatchers < MAX_CATCHERS) g_Catchers[g_nCatchers++] = ST_CATCHER{function, converts};
}

int CLuaGuard::ProtectedCall(lua_State* L, int nArgs, int nResults, int errorHandler) {
  const int function = lua_gettop(L) - nArgs;
  lua_pushcfunction(L, g_pfnProtectedFrame);
  lua_insert(L, function);
  const nScript::CScriptCall scriptCall;
  return nScript::CLuaGate::PCall(L, nArgs + 1, nResults, errorHandler);
}
