#include "script/ScriptCoroutines.h"

#include "script/LibraryFunctions.h"
#include "script/LuaGate.h"

namespace nScript {

namespace {

enum E_COROUTINE_STATUS { E_RUNNING, E_SUSPENDED, E_NORMAL, E_DEAD };
const char* const STATUS_NAMES[] = {"running", "suspended", "normal", "dead"};

E_COROUTINE_STATUS StatusOf(lua_State* L, lua_State* co) {
  if (L == co) return E_RUNNING;
  switch (lua_status(co)) {
    case LUA_YIELD:
      return E_SUSPENDED;
    case 0: {
      lua_Debug frame;
      if (lua_getstack(co, 0, &frame) > 0) return E_NORMAL;  // it resumed another one
      return lua_gettop(co) == 0 ? E_DEAD : E_SUSPENDED;    // not started yet: its function
    }
    default:  // ended with an error
      return E_DEAD;
  }
}

// Resumes co with the top nArgs values of L: the count of results moved to L, or -1 with
// the error on top of L.
int ResumeWith(lua_State* L, lua_State* co, int nArgs) {
  const E_COROUTINE_STATUS status = StatusOf(L, co);
  if (!lua_checkstack(co, nArgs)) luaL_error(L, "too many arguments to resume");
  if (status != E_SUSPENDED) {
    lua_pushfstring(L, "cannot resume %s coroutine", STATUS_NAMES[status]);
    return -1;
  }
  lua_xmove(L, co, nArgs);
  lua_setlevel(L, co);
  const int result = CLuaGate::Resume(co, nArgs);
  if (result != 0 && result != LUA_YIELD) {
    lua_xmove(co, L, 1);  // the error
    return -1;
  }
  const int nResults = lua_gettop(co);
  if (!lua_checkstack(L, nResults + 1)) luaL_error(L, "too many results to resume");
  lua_xmove(co, L, nResults);
  return nResults;
}

int Resume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
  const int nResults = ResumeWith(L, co, lua_gettop(L) - 1);
  if (nResults < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  lua_insert(L, -(nResults + 1));
  return nResults + 1;
}

// A wrapped coroutine's function: resumes its coroutine (upvalue 1); an error goes on to the
// caller, a text one with the caller's place in front.
int ResumeWrapped(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  const int nResults = ResumeWith(L, co, lua_gettop(L));
  if (nResults >= 0) return nResults;
  if (lua_isstring(L, -1)) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    CLuaGate::Concat(L, 2);
  }
  return lua_error(L);
}

int Wrap(lua_State* L) {
  lua_State* co = lua_newthread(L);
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushcclosure(L, ResumeWrapped, 1);
  return 1;
}

}  // namespace

void ResumeCoroutinesInTheLimits(lua_State* L) {
  ReplaceLibraryFunctions(L, "ResumeCoroutinesInTheLimits", "coroutine",
                          {{"resume", Resume}, {"wrap", Wrap}});
}

}  // namespace nScript
