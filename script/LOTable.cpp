#include "script/LOTable.h"

#include <charconv>
#include <cstdio>

#include "core/GameException.h"
#include "script/FloatToNumber.h"
#include "script/LOBool.h"
#include "script/LOLightuserdata.h"
#include "script/LOLuaFunction.h"
#include "script/LONil.h"
#include "script/LONumber.h"
#include "script/LOString.h"
#include "script/LuaStackGuard.h"

namespace lua {
namespace {

[[noreturn]] void Throw(const std::string& text, int line) { throw CGameException(text, "CLua", line); }

}  // namespace

std::string FormatKey(float key) {
  // Four decimals with a point whatever the locale.
  char text[64];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, static_cast<double>(key), std::chars_format::fixed, 4);
  return std::string(text, written.ptr);
}

CLOTable::CLOTable() : CLuaObject(LUA_TTABLE), m_sKey("GLOBAL") {
  lua_pushvalue(g_pLuaState, LUA_GLOBALSINDEX);
  TakeTop();
}

CLOTable::CLOTable(const std::string& name) : CLuaObject(LUA_TTABLE), m_sKey(name) {
  lua_newtable(g_pLuaState);
  TakeTop();
}

CLOTable::CLOTable(int stackIndex, const std::string& name) : CLuaObject(LUA_TTABLE), m_sKey(name) {
  TakeFromStack(stackIndex);
}

CLOTable::CLOTable(int stackIndex, const std::string& key, CLOTable* parent)
    : CLuaObject(LUA_TTABLE), m_sKey(key), m_pParent(parent), m_nKeyType(KEY_STRING) {
  TakeFromStack(stackIndex);
}

CLOTable::CLOTable(int stackIndex, float key, CLOTable* parent)
    : CLuaObject(LUA_TTABLE),
      m_pParent(parent),
      m_nKeyType(KEY_NUMBER),
      m_fKey(key),
      m_dKey(nScript::FloatToNumber(key)) {
  TakeFromStack(stackIndex);
}

CLOTable::CLOTable(const std::string& key, CLOTable* parent)
    : CLuaObject(LUA_TTABLE), m_sKey(key), m_pParent(parent), m_nKeyType(KEY_STRING) {
  TakeTop();
}

CLOTable::CLOTable(float key, CLOTable* parent)
    : CLuaObject(LUA_TTABLE),
      m_pParent(parent),
      m_nKeyType(KEY_NUMBER),
      m_fKey(key),
      m_dKey(nScript::FloatToNumber(key)) {
  TakeTop();
}

CLOTable::CLOTable(const CLOTable& other)
    : CLuaObject(other),
      m_sKey(other.m_sKey),
      m_pParent(other.m_pParent),
      m_nKeyType(other.m_nKeyType),
      m_fKey(other.m_fKey),
      m_dKey(other.m_dKey) {
  lua_rawgeti(g_pLuaState, LUA_REGISTRYINDEX, other.m_nRef);
  TakeTop();
}

CLOTable& CLOTable::operator=(const CLOTable& other) {
  if (m_nRef == other.m_nRef) return *this;
  luaL_unref(g_pLuaState, LUA_REGISTRYINDEX, m_nRef);
  lua_rawgeti(g_pLuaState, LUA_REGISTRYINDEX, other.m_nRef);
  TakeTop();
  m_nType = other.m_nType;
  m_nKeyType = other.m_nKeyType;
  m_fKey = other.m_fKey;
  m_dKey = other.m_dKey;
  m_sKey = other.m_sKey;
  return *this;
}

CLOTable::~CLOTable() noexcept(false) {
  if (m_nRef >= 0 && g_pLuaState != nullptr) luaL_unref(g_pLuaState, LUA_REGISTRYINDEX, m_nRef);
}

void CLOTable::TakeFromStack(int stackIndex) {
  lua_State* L = g_pLuaState;
  const int index = AbsoluteStackIndex(L, stackIndex);
  if (index <= 0 || index > lua_gettop(L)) {
    // A slot the stack does not have (a missing argument) reads as nil; nothing moves.
    lua_pushnil(L);
    TakeTop();
    return;
  }
  lua_pushvalue(L, index);
  lua_remove(L, index);
  TakeTop();
}

void CLOTable::TakeTop() { m_nRef = luaL_ref(g_pLuaState, LUA_REGISTRYINDEX); }

void CLOTable::PushSelf() {
  lua_rawgeti(g_pLuaState, LUA_REGISTRYINDEX, m_nRef);
  if (!lua_istable(g_pLuaState, -1)) THROW_GAME_EXCEPTION(GetPath() + " - не таблица.");
}

void CLOTable::PushField(const std::string& key) {
  PushSelf();
  lua_pushlstring(g_pLuaState, key.data(), key.size());
  lua_rawget(g_pLuaState, -2);
}

void CLOTable::PushField(float index) {
  PushSelf();
  lua_pushnumber(g_pLuaState, nScript::FloatToNumber(index));
  lua_rawget(g_pLuaState, -2);
}

void CLOTable::PushForSet(const std::string& key) {
  PushSelf();
  lua_pushlstring(g_pLuaState, key.data(), key.size());
}

void CLOTable::PushForSet(float index) {
  PushSelf();
  lua_pushnumber(g_pLuaState, nScript::FloatToNumber(index));
}

void CLOTable::PushOwnKey() {
  if (m_nKeyType == KEY_NUMBER) {
    lua_pushnumber(g_pLuaState, m_dKey);
  } else {
    lua_pushlstring(g_pLuaState, m_sKey.data(), m_sKey.size());
  }
}

std::string CLOTable::FieldName(const std::string& key) const { return GetPath() + "[\"" + key + "\"]"; }

std::string CLOTable::GetPath() const {
  switch (m_nKeyType) {
    case KEY_STRING:
      return (m_pParent != nullptr ? m_pParent->GetPath() : std::string()) + "." + m_sKey;
    case KEY_NUMBER:
      return (m_pParent != nullptr ? m_pParent->GetPath() : std::string()) + "[" + FormatKey(m_fKey) + "]";
    default:
      return m_sKey;
  }
}

float CLOTable::GetNumber(const std::string& key) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(key);
  if (!lua_isnumber(g_pLuaState, -1)) Throw(FieldName(key) + " - не число.", 508);
  return static_cast<float>(lua_tonumber(g_pLuaState, -1));
}

std::string CLOTable::GetString(const std::string& key) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(key);
  std::size_t length = 0;
  const char* text = lua_isstring(g_pLuaState, -1) ? lua_tolstring(g_pLuaState, -1, &length) : nullptr;
  if (text == nullptr) Throw(FieldName(key) + " - не строка.", 538);
  return std::string(text, length);
}

bool CLOTable::GetBool(const std::string& key) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(key);
  if (!lua_isboolean(g_pLuaState, -1)) Throw(FieldName(key) + " - не bool.", 568);
  return lua_toboolean(g_pLuaState, -1) != 0;
}

CLOTable* CLOTable::GetTable(const std::string& key) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(key);
  if (!lua_istable(g_pLuaState, -1)) Throw(FieldName(key) + " - не таблица.", 598);
  return new CLOTable(key, this);
}

CLOLuaFunction* CLOTable::GetFunction(const std::string& key) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(key);
  if (!lua_isfunction(g_pLuaState, -1)) Throw(FieldName(key) + " - не функция.", 628);
  return new CLOLuaFunction(key, this);
}

void* CLOTable::GetLightUserData(const std::string& key) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(key);
  if (!lua_islightuserdata(g_pLuaState, -1)) Throw(FieldName(key) + " - не lightUserData.", 656);
  return lua_touserdata(g_pLuaState, -1);
}

float CLOTable::GetNumber(float index) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(index);
  return static_cast<float>(lua_tonumber(g_pLuaState, -1));
}

std::string CLOTable::GetString(float index) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(index);
  std::size_t length = 0;
  const char* text = lua_isstring(g_pLuaState, -1) ? lua_tolstring(g_pLuaState, -1, &length) : nullptr;
  return text != nullptr ? std::string(text, length) : std::string();
}

bool CLOTable::GetBool(float index) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(index);
  return lua_toboolean(g_pLuaState, -1) != 0;
}

void* CLOTable::GetLightUserData(float index) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(index);
  return lua_touserdata(g_pLuaState, -1);
}

CLOTable* CLOTable::GetTable(float index) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(index);
  return new CLOTable(index, this);
}

CLOLuaFunction* CLOTable::GetFunction(float index) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(index);
  if (!lua_isfunction(g_pLuaState, -1)) Throw(GetPath() + "[" + FormatKey(index) + "] - не функция.", 643);
  return new CLOLuaFunction(FormatKey(index), this);
}

CLuaObject* CLOTable::MakeValue(const std::string& name, bool byIndex, float index) {
  lua_State* L = g_pLuaState;
  switch (lua_type(L, -1)) {
    case LUA_TNIL:
      return new CLONil;
    case LUA_TBOOLEAN:
      return new CLOBool(lua_toboolean(L, -1) != 0);
    case LUA_TLIGHTUSERDATA:
      return new CLOLightuserdata(lua_touserdata(L, -1));
    case LUA_TNUMBER:
      return new CLONumber(static_cast<float>(lua_tonumber(L, -1)));
    case LUA_TSTRING: {
      std::size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      return new CLOString(std::string(text, length));
    }
    case LUA_TTABLE:
      return byIndex ? new CLOTable(index, this) : new CLOTable(name, this);
    case LUA_TFUNCTION:
      return new CLOLuaFunction(name, this);
    default:
      return nullptr;
  }
}

CLuaObject* CLOTable::Get(const std::string& key) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(key);
  return MakeValue(key, false, 0.0f);
}

CLuaObject* CLOTable::Get(float index) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(index);
  return MakeValue(FormatKey(index), true, index);
}

int CLOTable::GetType(const std::string& key) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(key);
  return lua_type(g_pLuaState, -1);
}

int CLOTable::GetType(float index) {
  CLuaStackGuard guard(g_pLuaState);
  PushField(index);
  return lua_type(g_pLuaState, -1);
}

int CLOTable::GetSize() {
  CLuaStackGuard guard(g_pLuaState);
  PushSelf();
  return static_cast<int>(lua_objlen(g_pLuaState, -1));
}

void CLOTable::Push(const std::string& key) {
  PushField(key);
  lua_remove(g_pLuaState, -2);
}

void CLOTable::Push(float index) {
  PushField(index);
  lua_remove(g_pLuaState, -2);
}

void CLOTable::SetNumber(const std::string& key, float value) {
  CLuaStackGuard guard(g_pLuaState);
  PushForSet(key);
  lua_pushnumber(g_pLuaState, nScript::FloatToNumber(value));
  lua_rawset(g_pLuaState, -3);
}

void CLOTable::SetNumber(float index, float value) {
  CLuaStackGuard guard(g_pLuaState);
  PushForSet(index);
  lua_pushnumber(g_pLuaState, nScript::FloatToNumber(value));
  lua_rawset(g_pLuaState, -3);
}

void CLOTable::SetString(const std::string& key, const std::string& value) {
  CLuaStackGuard guard(g_pLuaState);
  PushForSet(key);
  lua_pushlstring(g_pLuaState, value.data(), value.size());
  lua_rawset(g_pLuaState, -3);
}

void CLOTable::SetString(float index, const std::string& value) {
  CLuaStackGuard guard(g_pLuaState);
  PushForSet(index);
  lua_pushlstring(g_pLuaState, value.data(), value.size());
  lua_rawset(g_pLuaState, -3);
}

void CLOTable::SetBool(const std::string& key, bool value) {
  CLuaStackGuard guard(g_pLuaState);
  PushForSet(key);
  lua_pushboolean(g_pLuaState, value);
  lua_rawset(g_pLuaState, -3);
}

void CLOTable::SetBool(float index, bool value) {
  CLuaStackGuard guard(g_pLuaState);
  PushForSet(index);
  lua_pushboolean(g_pLuaState, value);
  lua_rawset(g_pLuaState, -3);
}

void CLOTable::SetNil(const std::string& key) {
  CLuaStackGuard guard(g_pLuaState);
  PushForSet(key);
  lua_pushnil(g_pLuaState);
  lua_rawset(g_pLuaState, -3);
}

void CLOTable::SetNil(float index) {
  CLuaStackGuard guard(g_pLuaState);
  PushForSet(index);
  lua_pushnil(g_pLuaState);
  lua_rawset(g_pLuaState, -3);
}

void CLOTable::SetTable(const std::string& key, CLOTable* value) {
  CLuaStackGuard guard(g_pLuaState);
  PushForSet(key);
  lua_rawgeti(g_pLuaState, LUA_REGISTRYINDEX, value != nullptr ? value->m_nRef : LUA_REFNIL);
  lua_rawset(g_pLuaState, -3);
}

void CLOTable::SetTable(float index, CLOTable* value) {
  CLuaStackGuard guard(g_pLuaState);
  PushForSet(index);
  lua_rawgeti(g_pLuaState, LUA_REGISTRYINDEX, value != nullptr ? value->m_nRef : LUA_REFNIL);
  lua_rawset(g_pLuaState, -3);
}

void CLOTable::SetLightUserData(const std::string& key, void* value) {
  CLuaStackGuard guard(g_pLuaState);
  PushForSet(key);
  lua_pushlightuserdata(g_pLuaState, value);
  lua_rawset(g_pLuaState, -3);
}

void CLOTable::SetLightUserData(float index, void* value) {
  CLuaStackGuard guard(g_pLuaState);
  PushForSet(index);
  lua_pushlightuserdata(g_pLuaState, value);
  lua_rawset(g_pLuaState, -3);
}

CLOTable* CLOTable::GetFirstChild() {
  if (m_pParent == nullptr) return nullptr;
  lua_State* L = g_pLuaState;
  CLuaStackGuard guard(L);
  PushSelf();
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      continue;
    }
    switch (lua_type(L, -2)) {
      case LUA_TSTRING:
        return new CLOTable(-1, std::string(lua_tostring(L, -2)), this);
      case LUA_TNUMBER: {
        const lua_Number key = lua_tonumber(L, -2);
        auto* child = new CLOTable(-1, static_cast<float>(key), this);
        child->m_dKey = key;
        return child;
      }
      default:
        return nullptr;
    }
  }
  return nullptr;
}

void CLOTable::NextSibling() {
  if (m_pParent == nullptr) return;
  lua_State* L = g_pLuaState;
  CLuaStackGuard guard(L);
  m_pParent->PushSelf();
  PushOwnKey();
  while (lua_next(L, -2) != 0) {
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      continue;
    }
    const int keyType = lua_type(L, -2);
    if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER) break;
    if (m_nRef >= 0) luaL_unref(L, LUA_REGISTRYINDEX, m_nRef);
    TakeTop();
    if (keyType == LUA_TSTRING) {
      m_nKeyType = KEY_STRING;
      m_sKey = lua_tostring(L, -1);
    } else {
      m_nKeyType = KEY_NUMBER;
      m_dKey = lua_tonumber(L, -1);
      m_fKey = static_cast<float>(m_dKey);
    }
    return;
  }
  m_nType = LUA_TNIL;
}

void CLOTable::RemoveFromParent() {
  if (m_pParent == nullptr) return;
  lua_State* L = g_pLuaState;
  CLuaStackGuard guard(L);
  m_pParent->PushSelf();
  PushOwnKey();
  lua_pushnil(L);
  lua_rawset(L, -3);
}

}  // namespace lua
