#include "script/ScriptEventArgs.h"

#include "script/VM.h"

namespace nScript {

void ScriptEventArgs::PushNumber(double value) { m_Args << value; }

void ScriptEventArgs::PushFloat(float value) { m_Args << value; }

void ScriptEventArgs::PushString(std::string_view value) {
  lua_pushlstring(g_pLuaState, value.data(), value.size());
  ++m_Args.m_nCount;
}

void ScriptEventArgs::PushBool(bool value) { m_Args << value; }

void ScriptEventArgs::PushThrough(Pusher push, void* object) {
  const int top = lua_gettop(g_pLuaState);
  if (object != nullptr) push(object);
  lua_settop(g_pLuaState, top + 1);
  ++m_Args.m_nCount;
}

}  // namespace nScript
