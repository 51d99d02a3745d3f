#pragma once
// The entry of the value layer: lua::CLua makes the VM's state and the table of globals
// ("GLOBAL") available to it. Made after nScript::VM and deleted before it.
#include <string>

#include <lua.hpp>

#include "core/Singleton.h"
#include "script/LOTable.h"
#include "script/VMObjImpl.h"

namespace lua {

// The root table object while lua::CLua exists, else null.
extern CLOTable* g_pGlobalTable;

class CLua : public CSingleton<CLua>, public nScript::VMObjImpl {
 public:
  CLua();
  ~CLua() noexcept(false) override;
};

// The root table object, where every lookup starts.
CLOTable* GetGlobalTable();
// Run a script through the VM: the name + ".lua", a path as given, a chunk in memory.
void DoFile(const std::string& name);
void DoFileNoExtension(const std::string& path);
void DoBuffer(const char* data, int length);
// Unprotected call of the function below the nArgs pushed arguments; all results stay.
void CallFunction(int nArgs);

// Lua C function (not registered by the game): runs the script named by its last argument.
// It enters through CLuaGuard, so it may be registered as it is.
int luaDoFile(lua_State* L);

}  // namespace lua
