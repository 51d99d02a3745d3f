#include "script/LibraryFunctions.h"

#include <string>

#include "core/GameException.h"
#include "script/LuaGate.h"

namespace nScript {

void ReplaceLibraryFunctions(lua_State* L, const char* caller, const char* library,
                             std::initializer_list<luaL_Reg> functions) {
  CLuaGate::GetGlobal(L, library);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    THROW_GAME_EXCEPTION(std::string(caller) + ": the " + library + " library is not open");
  }
  for (const luaL_Reg& function : functions) {
    lua_pushcfunction(L, function.func);
    CLuaGate::SetField(L, -2, function.name);
  }
  lua_pop(L, 1);
}

}  // namespace nScript
