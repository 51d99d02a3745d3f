#include "script/RestoreStack.h"

#include <lua.hpp>

#include "script/VM.h"

namespace nScript {

RestoreStack::RestoreStack() : m_nTop(lua_gettop(g_pLuaState)) {}

RestoreStack::~RestoreStack() noexcept(false) { lua_settop(g_pLuaState, m_nTop); }

}  // namespace nScript
