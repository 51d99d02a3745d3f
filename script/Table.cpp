#include "script/Table.h"

#include "core/GameException.h"
#include "script/FloatToNumber.h"
#include "script/Function.h"
#include "script/LuaClassBase.h"
#include "script/LuaGate.h"
#include "script/RestoreStack.h"
#include "script/VM.h"
#include "script/ScriptLimits.h"

namespace nScript {
namespace {

std::string IndexName(int index) {
  std::string name = "[";
  name += std::to_string(index);
  name += ']';
  return name;
}
std::string KeyName(const char* key) { return std::string(".") + (key != nullptr ? key : "(null)"); }

[[noreturn]] void ThrowNotString(const std::string& field) { THROW_GAME_EXCEPTION(field + " - не строка."); }

// The string or number on top of the stack as text.
std::string TopString(lua_State* L, const std::string& field) {
  std::size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  if (text == nullptr) ThrowNotString(field);
  return std::string(text, length);
}

float TopNumber(lua_State* L) { return static_cast<float>(lua_tonumber(L, -1)); }

}  // namespace

int MakeRef(lua_State* L, int stackIndex) {
  lua_pushvalue(L, stackIndex);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void FreeRef(lua_State* L, int ref) {
  if (ref > 0 && L != nullptr) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

int CopyRef(lua_State* L, int ref) {
  if (ref <= 0) return LUA_REFNIL;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

Table::Table(const char* name) {
  lua_State* L = g_pLuaState;
  CLuaGate::GetGlobal(L, name);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    THROW_GAME_EXCEPTION(std::string(".") + name + " - не Lua-таблица.");
  }
  m_nRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

Table::Table(ECreate) {
  lua_newtable(g_pLuaState);
  m_nRef = luaL_ref(g_pLuaState, LUA_REGISTRYINDEX);
}

Table::Table(int stackIndex) : m_nRef(MakeRef(g_pLuaState, stackIndex)) {}

Table::Table(const Table& other) : VMObjImpl(other), m_nRef(CopyRef(g_pLuaState, other.m_nRef)) {}

Table::Table(Table&& other) noexcept : VMObjImpl(other), m_nRef(other.m_nRef) { other.m_nRef = LUA_REFNIL; }

Table& Table::operator=(Table&& other) noexcept(false) {
  if (this != &other) {
    FreeRef(g_pLuaState, m_nRef);
    m_nRef = other.m_nRef;
    other.m_nRef = LUA_REFNIL;
  }
  return *this;
}

Table& Table::operator=(const Table& other) {
  if (this == &other) return *this;
  const int ref = CopyRef(g_pLuaState, other.m_nRef);
  FreeRef(g_pLuaState, m_nRef);
  m_nRef = ref;
  return *this;
}

Table::~Table() noexcept(false) { FreeRef(g_pLuaState, m_nRef); }

void Table::PushValue() const { lua_rawgeti(g_pLuaState, LUA_REGISTRYINDEX, m_nRef); }

void Table::PushTable(const char* key) const {
  PushValue();
  if (!lua_istable(g_pLuaState, -1)) THROW_GAME_EXCEPTION(KeyName(key) + " - обращение к полю не Lua-таблицы.");
}

void Table::PushTable(int index) const {
  PushValue();
  if (!lua_istable(g_pLuaState, -1)) THROW_GAME_EXCEPTION(IndexName(index) + " - обращение к полю не Lua-таблицы.");
}

void Table::PushField(const char* key) const {
  PushTable(key);
  lua_pushstring(g_pLuaState, key);
  lua_rawget(g_pLuaState, -2);
}

void Table::PushField(int index) const {
  PushTable(index);
  lua_rawgeti(g_pLuaState, -1, index);
}

void Table::RawSet() { lua_rawset(g_pLuaState, -3); }

int Table::begin() const {
  PushValue();
  if (!lua_istable(g_pLuaState, -1)) {
    lua_pop(g_pLuaState, 1);
    THROW_GAME_EXCEPTION("Table::begin - не Lua-таблица.");
  }
  return BEGIN_TAG;
}

bool Table::GetBool(int index) const {
  RestoreStack guard;
  PushField(index);
  return lua_toboolean(g_pLuaState, -1) != 0;
}

bool Table::GetBool(const char* key) const {
  RestoreStack guard;
  PushField(key);
  return lua_toboolean(g_pLuaState, -1) != 0;
}

bool Table::GetBool(int index, bool byDefault) const {
  RestoreStack guard;
  PushField(index);
  return lua_isnil(g_pLuaState, -1) ? byDefault : lua_toboolean(g_pLuaState, -1) != 0;
}

bool Table::GetBool(const char* key, bool byDefault) const {
  RestoreStack guard;
  PushField(key);
  return lua_isnil(g_pLuaState, -1) ? byDefault : lua_toboolean(g_pLuaState, -1) != 0;
}

float Table::GetNumber(int index) const {
  RestoreStack guard;
  PushField(index);
  return TopNumber(g_pLuaState);
}

float Table::GetNumber(const char* key) const {
  RestoreStack guard;
  PushField(key);
  return TopNumber(g_pLuaState);
}

float Table::GetNumber(int index, float byDefault) const {
  RestoreStack guard;
  PushField(index);
  return lua_isnil(g_pLuaState, -1) ? byDefault : TopNumber(g_pLuaState);
}

float Table::GetNumber(const char* key, float byDefault) const {
  RestoreStack guard;
  PushField(key);
  return lua_isnil(g_pLuaState, -1) ? byDefault : TopNumber(g_pLuaState);
}

std::string Table::GetString(int index) const {
  RestoreStack guard;
  PushField(index);
  return TopString(g_pLuaState, IndexName(index));
}

std::string Table::GetString(const char* key) const {
  RestoreStack guard;
  PushField(key);
  return TopString(g_pLuaState, KeyName(key));
}

std::string Table::GetString(int index, const char* byDefault) const {
  RestoreStack guard;
  PushField(index);
  if (lua_isnil(g_pLuaState, -1)) return byDefault != nullptr ? byDefault : "";
  return TopString(g_pLuaState, IndexName(index));
}

std::string Table::GetString(const char* key, const char* byDefault) const {
  RestoreStack guard;
  PushField(key);
  if (lua_isnil(g_pLuaState, -1)) return byDefault != nullptr ? byDefault : "";
  return TopString(g_pLuaState, KeyName(key));
}

Table Table::GetTable(int index) const {
  RestoreStack guard;
  PushField(index);
  return Table(-1);
}

Table Table::GetTable(const char* key) const {
  RestoreStack guard;
  PushField(key);
  return Table(-1);
}

Table Table::GetTable(int index, const Table& byDefault) const {
  RestoreStack guard;
  PushField(index);
  return lua_isnil(g_pLuaState, -1) ? byDefault : Table(-1);
}

Table Table::GetTable(const char* key, const Table& byDefault) const {
  RestoreStack guard;
  PushField(key);
  return lua_isnil(g_pLuaState, -1) ? byDefault : Table(-1);
}

Function Table::GetFunction(int index) const {
  RestoreStack guard;
  PushField(index);
  return Function(-1, *this);
}

Function Table::GetFunction(const char* key) const {
  RestoreStack guard;
  PushField(key);
  return Function(-1, *this);
}

Function Table::GetFunction(const std::string& key) const { return GetFunction(key.c_str()); }

int Table::GetType(int index) const {
  RestoreStack guard;
  PushField(index);
  return lua_type(g_pLuaState, -1);
}

int Table::GetType(const char* key) const {
  RestoreStack guard;
  PushField(key);
  return lua_type(g_pLuaState, -1);
}

lua_State* Table::GetThread(int index) const {
  RestoreStack guard;
  PushField(index);
  return lua_tothread(g_pLuaState, -1);
}

lua_State* Table::GetThread(const char* key) const {
  RestoreStack guard;
  PushField(key);
  return lua_tothread(g_pLuaState, -1);
}

int Table::GetSize() const {
  RestoreStack guard;
  PushTable("#");
  return static_cast<int>(lua_objlen(g_pLuaState, -1));
}

iScriptable* Table::FieldObject(const char* key) const {
  RestoreStack guard;
  PushField(key);
  if (lua_isnil(g_pLuaState, -1)) return nullptr;
  const ST_LUA_OBJECT* block = CLuaClassBase::ToObject(g_pLuaState, -1);
  if (block == nullptr) ThrowWrongObject(key);
  return CLuaClassBase::LiveObject(block);
}

void Table::ThrowWrongObject(const char* key) { THROW_GAME_EXCEPTION(KeyName(key) + " - не объект нужного класса."); }

void Table::SetBool(int index, bool value) const {
  RestoreStack guard;
  PushTable(index);
  lua_pushboolean(g_pLuaState, value);
  lua_rawseti(g_pLuaState, -2, index);
}

void Table::SetBool(const char* key, bool value) const {
  RestoreStack guard;
  PushTable(key);
  lua_pushstring(g_pLuaState, key);
  lua_pushboolean(g_pLuaState, value);
  RawSet();
}

void Table::SetNumber(int index, float value) const {
  RestoreStack guard;
  PushTable(index);
  lua_pushnumber(g_pLuaState, FloatToNumber(value));
  lua_rawseti(g_pLuaState, -2, index);
}

void Table::SetNumber(const char* key, float value) const {
  RestoreStack guard;
  PushTable(key);
  lua_pushstring(g_pLuaState, key);
  lua_pushnumber(g_pLuaState, FloatToNumber(value));
  RawSet();
}

void Table::SetString(int index, const char* value) const {
  RestoreStack guard;
  PushTable(index);
  lua_pushstring(g_pLuaState, value);
  lua_rawseti(g_pLuaState, -2, index);
}

void Table::SetString(const char* key, const char* value) const {
  RestoreStack guard;
  PushTable(key);
  lua_pushstring(g_pLuaState, key);
  lua_pushstring(g_pLuaState, value);
  RawSet();
}

void Table::SetTable(int index, const Table& value) const {
  RestoreStack guard;
  PushTable(index);
  value.PushValue();
  lua_rawseti(g_pLuaState, -2, index);
}

void Table::SetTable(const char* key, const Table& value) const {
  RestoreStack guard;
  PushTable(key);
  lua_pushstring(g_pLuaState, key);
  value.PushValue();
  RawSet();
}

void Table::SetFunction(int index, const Function& value) const {
  RestoreStack guard;
  PushTable(index);
  value.PushValue();
  lua_rawseti(g_pLuaState, -2, index);
}

void Table::SetFunction(const char* key, const Function& value) const {
  RestoreStack guard;
  PushTable(key);
  lua_pushstring(g_pLuaState, key);
  value.PushValue();
  RawSet();
}

void Table::SetNil(int index) const {
  RestoreStack guard;
  PushTable(index);
  lua_pushnil(g_pLuaState);
  lua_rawseti(g_pLuaState, -2, index);
}

void Table::SetNil(const char* key) const {
  RestoreStack guard;
  PushTable(key);
  lua_pushstring(g_pLuaState, key);
  lua_pushnil(g_pLuaState);
  RawSet();
}

void Table::SetObject(int index, iScriptable* object) const {
  RestoreStack guard;
  PushTable(index);
  if (object != nullptr) {
    object->Push();
  } else {
    lua_pushnil(g_pLuaState);
  }
  lua_rawseti(g_pLuaState, -2, index);
}

void Table::SetObject(const char* key, iScriptable* object) const {
  RestoreStack guard;
  PushTable(key);
  lua_pushstring(g_pLuaState, key);
  if (object != nullptr) {
    object->Push();
  } else {
    lua_pushnil(g_pLuaState);
  }
  RawSet();
}

void Table::PushPair(int index) const { PushField(index); }

bool Table::PushPairIsSet(int index) const {
  PushField(index);
  return !lua_isnil(g_pLuaState, -1);
}

bool Table::PushPairIsSet(const char* key) const {
  PushField(key);
  return !lua_isnil(g_pLuaState, -1);
}

void Table::FindObjectAndClear() {
  {
    RestoreStack guard;
    const Table utils("utils");
    lua_State* L = g_pLuaState;
    utils.PushField("FindObjectAndClear");
    PushValue();
    const nScript::CScriptCall scriptCall;
    CLuaGate::Call(L, 1, 0);
  }
  FreeRef(g_pLuaState, m_nRef);
  m_nRef = LUA_REFNIL;
}

bool Table::operator==(const Table& other) const {
  RestoreStack guard;
  PushValue();
  other.PushValue();
  return lua_rawequal(g_pLuaState, -1, -2) != 0;
}

}  // namespace nScript
