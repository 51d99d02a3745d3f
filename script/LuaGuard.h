#pragma once
// The door through which Lua enters program code. Every C function the program gives Lua
// (globals, class methods and metamethods, table-object methods, print) is pushed as
// CLuaGuard::Call<F>.
//
// Lua is built as C++ here, so a program exception (CGameException, or any std::exception)
// thrown under a Lua call unwinds through Lua's frames. Lua's own catchers do not know such
// an exception: a script's pcall reports the called function instead of a message, and a
// coroutine's resume leaves an unwritten error value and a broken status behind. So when a
// Lua catcher would take the exception (the base library's pcall or xpcall, a coroutine's
// resume, a protected call of the program made with ProtectedCall), the guard turns it into
// an ordinary Lua error carrying the exception's text. When nothing in Lua would catch it,
// the exception goes on unchanged to the program code that called into Lua, as every
// unprotected call promises.
#include <exception>

#include <lua.hpp>

class CLuaGuard {
 public:
  template <lua_CFunction F>
  static int Call(lua_State* L) {
    try {
      return F(L);
    } catch (const std::exception& e) {
      if (!LuaCatches(L)) throw;
      lua_pushstring(L, e.what());
    }
    // Raised once the exception is gone: the Lua error unwinds like any script error.
    return lua_error(L);
  }

  // True when a Lua error raised now by the running C function would be caught inside Lua:
  // on a coroutine always (its resume catches), on the main thread when the innermost
  // frame known to catch is a converting one (pcall, xpcall, ProtectedCall).
  static bool LuaCatches(lua_State* L);

  // Marks the frames of a C function as catching what is raised above them: converting
  // frames turn a program exception into a Lua error; the others let it pass to their own
  // C++ handler (the debug console's line runner).
  static void AddCatcher(lua_CFunction function, bool converts);

  // lua_pcall of the function below the nArgs pushed arguments, made through a guarded
  // frame so that a program exception inside becomes the call's error. The error handler,
  // when not 0, is an absolute stack index below the function.
  static int ProtectedCall(lua_State* L, int nArgs, int nResults, int errorHandler);
};
