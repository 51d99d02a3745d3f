#include "script/LOLuaFunction.h"

#include "core/GameException.h"
#include "script/LOTable.h"
#include "script/LuaGate.h"
#include "script/LuaStackGuard.h"
#include "script/ScriptLimits.h"

namespace lua {

CLOLuaFunction::CLOLuaFunction(const std::string& name, CLOTable* parent)
    : CLuaObject(LUA_TFUNCTION), m_sName(name), m_pParent(parent) {
  TakeTop();
}

CLOLuaFunction::CLOLuaFunction(int stackIndex, const std::string& name, CLOTable* parent)
    : CLuaObject(LUA_TFUNCTION), m_sName(name), m_pParent(parent) {
  lua_State* L = g_pLuaState;
  const int index = AbsoluteStackIndex(L, stackIndex);
  if (index <= 0 || index > lua_gettop(L)) {
    lua_pushnil(L);  // a slot the stack does not have: no function, and nothing moves
  } else {
    lua_pushvalue(L, index);
    lua_remove(L, index);
  }
  TakeTop();
}

CLOLuaFunction::~CLOLuaFunction() noexcept(false) {
  if (m_nRef >= 0 && g_pLuaState != nullptr) luaL_unref(g_pLuaState, LUA_REGISTRYINDEX, m_nRef);
}

void CLOLuaFunction::TakeTop() {
  if (!lua_isfunction(g_pLuaState, -1)) {
    lua_pop(g_pLuaState, 1);  // the value goes, as it would have into the reference
    throw CGameException("Ошибка при создании CLOLuaFunction - нет функции", "CLua", 149);
  }
  m_nRef = luaL_ref(g_pLuaState, LUA_REGISTRYINDEX);
}

void CLOLuaFunction::CallWithSelf() {
  lua_State* L = g_pLuaState;
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_nRef);
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_pParent != nullptr ? m_pParent->m_nRef : LUA_REFNIL);
  const nScript::CScriptCall scriptCall;
  nScript::CLuaGate::Call(L, 1, LUA_MULTRET);
}

}  // namespace lua
