#include "script/TableGive.h"

#include "script/FloatToNumber.h"
#include "script/Function.h"
#include "script/VM.h"

namespace nScript {

TableGive& TableGive::operator<<(float value) {
  lua_pushnumber(g_pLuaState, FloatToNumber(value));
  ++m_nCount;
  return *this;
}

TableGive& TableGive::operator<<(double value) {
  lua_pushnumber(g_pLuaState, value);
  ++m_nCount;
  return *this;
}

TableGive& TableGive::operator<<(int value) {
  lua_pushnumber(g_pLuaState, value);
  ++m_nCount;
  return *this;
}

TableGive& TableGive::operator<<(const char* value) {
  lua_pushstring(g_pLuaState, value);
  ++m_nCount;
  return *this;
}

TableGive& TableGive::operator<<(const std::string& value) {
  lua_pushlstring(g_pLuaState, value.data(), value.size());
  ++m_nCount;
  return *this;
}

TableGive& TableGive::operator<<(bool value) {
  lua_pushboolean(g_pLuaState, value);
  ++m_nCount;
  return *this;
}

TableGive& TableGive::operator<<(const Table& value) {
  value.PushValue();
  ++m_nCount;
  return *this;
}

TableGive& TableGive::operator<<(const Function& value) {
  value.PushValue();
  ++m_nCount;
  return *this;
}

TableGive& TableGive::operator<<(iScriptable* value) {
  if (value != nullptr) {
    value->Push();
  } else {
    lua_pushnil(g_pLuaState);
  }
  ++m_nCount;
  return *this;
}

}  // namespace nScript
