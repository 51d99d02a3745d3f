#include "script/LOTableWalk.h"

#include <cstdio>

#include "core/GameException.h"
#include "script/LuaLayer.h"

namespace lua {

std::string KeyText(const CLOTable& table) {
  if (table.m_nKeyType != CLOTable::KEY_NUMBER) return table.m_sKey;
  char text[64];
  std::snprintf(text, sizeof text, LUA_NUMBER_FMT, table.m_dKey);
  return text;
}

CLOTable& GlobalTable() {
  CLOTable* root = GetGlobalTable();
  if (root == nullptr) THROW_GAME_EXCEPTION("Lua: слой значений (lua::CLua) не создан");
  return *root;
}

}  // namespace lua
