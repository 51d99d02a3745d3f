#include "script/LuaLayer.h"

#include "core/GameException.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/ScriptLimits.h"
#include "script/VM.h"

namespace lua {

lua_State* g_pLuaState = nullptr;
CLOTable* g_pGlobalTable = nullptr;

namespace {

nScript::VM& TheVM() {
  nScript::VM* vm = nScript::VM::Instance();
  if (vm == nullptr) THROW_GAME_EXCEPTION("Lua: виртуальная машина не создана");
  return *vm;
}

void ReleaseRoot() {
  CLOTable* root = g_pGlobalTable;
  g_pGlobalTable = nullptr;
  if (root != nullptr && --root->m_nRefCount == 0) delete root;
}

}  // namespace

CLua::CLua() {
  g_pLuaState = nScript::g_pLuaState;
  auto* root = new CLOTable();
  ++root->m_nRefCount;
  ReleaseRoot();
  g_pGlobalTable = root;
}

CLua::~CLua() noexcept(false) { ReleaseRoot(); }

CLOTable* GetGlobalTable() { return g_pGlobalTable; }

void DoFile(const std::string& name) { TheVM().DoFile(name.c_str()); }

void DoFileNoExtension(const std::string& path) { TheVM().DoFileNoExtension(path.c_str()); }

void DoBuffer(const char* data, int length) { TheVM().DoBuffer(data, length, nullptr); }

void CallFunction(int nArgs) {
  const nScript::CScriptCall scriptCall;
  nScript::CLuaGate::Call(g_pLuaState, nArgs, LUA_MULTRET);
}

namespace {

int RunNamedScript(lua_State* L) {
  const int n = lua_gettop(L);
  if (n == 0) throw CGameException("В luaDoFile не передали строку.", "CLua", 24);
  if (!lua_isstring(L, n)) throw CGameException("В luaDoFile передали не строку.", "CLua", 25);
  const std::string name = lua_tostring(L, n);
  CSingleton<CLua>::Instance();
  nScript::RunScriptFile(L, name + ".lua");
  return 0;
}

}  // namespace

int luaDoFile(lua_State* L) { return CLuaGuard::Call<RunNamedScript>(L); }

}  // namespace lua
