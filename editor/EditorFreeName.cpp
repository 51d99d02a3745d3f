#include "editor/EditorFreeName.h"

#include "script/ConsoleOutput.h"
#include "script/VM.h"

namespace nEditor {

namespace {

bool RawlyHolds(lua_State* L, const nScript::Table& table, const std::string& key) {
  table.PushValue();
  lua_pushlstring(L, key.data(), key.size());
  lua_rawget(L, -2);
  const bool has = !lua_isnil(L, -1);
  lua_pop(L, 2);
  return has;
}

}  // namespace

std::string FreeName(const nScript::Table& table, const std::string& prefix, bool bareFirst) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr || table.IsEmpty()) return std::string();
  table.PushValue();
  const bool isTable = lua_istable(L, -1);
  lua_pop(L, 1);
  if (!isTable) return std::string();
  if (bareFirst && !RawlyHolds(L, table, prefix)) return prefix;
  for (unsigned n = 1; n <= MAX_FREE_NAME_TRIES; ++n) {
    const std::string name = prefix + std::to_string(n);
    if (!RawlyHolds(L, table, name)) return name;
  }
  g_pfnConsoleOutput(("EditorUtils: " + prefix + "1 to " + prefix + std::to_string(MAX_FREE_NAME_TRIES) +
                      " are all taken: nothing is added\n")
                         .c_str());
  return std::string();
}

}  // namespace nEditor
