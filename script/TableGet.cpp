#include "script/TableGet.h"

#include <cstdio>

#include "core/GameException.h"
#include "script/LuaClassBase.h"
#include "script/LuaGate.h"
#include "script/TableGive.h"
#include "script/VM.h"

namespace nScript {

TableGet::TableGet(TableGet& source)
    : VMObjImpl(source), m_szName(source.m_szName), m_nCount(source.m_nCount), m_nBase(source.m_nBase), m_bPop(true) {
  source.m_bPop = false;
}

int TableGet::StackIndex(int i) const {
  const int index = m_nBase + i;
  return index >= 1 && index <= lua_gettop(g_pLuaState) ? index : 0;
}

std::string TableGet::GetString(int i) const {
  const int index = StackIndex(i);
  std::size_t length = 0;
  const char* text = index != 0 ? lua_tolstring(g_pLuaState, index, &length) : nullptr;
  if (text == nullptr) {
    THROW_GAME_EXCEPTION(std::string(m_szName != nullptr ? m_szName : "") + " args: [" + std::to_string(i) +
                         "] - не строка.");
  }
  return std::string(text, length);
}

std::string TableGet::GetString(int i, const char* byDefault) const {
  const int index = StackIndex(i);
  if (i > m_nCount || index == 0 || lua_isnil(g_pLuaState, index)) return byDefault != nullptr ? byDefault : "";
  return GetString(i);
}

Table TableGet::GetTable(int i) const {
  const int index = StackIndex(i);
  return index != 0 ? Table(index) : Table();
}

Table TableGet::GetTable(int i, const Table& byDefault) const {
  const int index = StackIndex(i);
  if (i > m_nCount || index == 0 || lua_isnil(g_pLuaState, index)) return byDefault;
  return Table(index);
}

Function TableGet::GetFunction(int i) const {
  const int index = StackIndex(i);
  return index != 0 ? Function(index) : Function();
}

Function TableGet::GetFunction(int i, const Table& self) const {
  const int index = StackIndex(i);
  if (index == 0) return Function();
  return Function(index, self);
}

iScriptable* TableGet::Object(int i) const {
  const int index = StackIndex(i);
  if (index == 0 || lua_isnil(g_pLuaState, index)) return nullptr;
  const ST_LUA_OBJECT* block = CLuaClassBase::ToObject(g_pLuaState, index);
  if (block == nullptr) ThrowWrongObject(i);
  return CLuaClassBase::LiveObject(block);
}

void TableGet::ThrowWrongObject(int i) const {
  THROW_GAME_EXCEPTION(std::string(m_szName != nullptr ? m_szName : "") + " args: [" + std::to_string(i) +
                       "] - не объект нужного класса.");
}

std::string TableGet::Dump(int first, int last) const {
  lua_State* L = g_pLuaState;
  const Table debug("debug");
  Table te = debug.GetTable("te");
  if (debug.GetType("te") != LUA_TTABLE) {
    te = Table(Table::ECreate::New);
    debug.SetTable("te", te);
  }
  if (first < 1) first = 1;
  if (last > lua_gettop(L)) last = lua_gettop(L);
  for (int k = 1, index = first; index <= last; ++k, ++index) {
    te.PushValue();
    switch (lua_type(L, index)) {
      case LUA_TLIGHTUSERDATA:
        lua_pushstring(L, "lightUserData");
        break;
      case LUA_TUSERDATA:
        lua_pushstring(L, "userData");
        break;
      case LUA_TTHREAD:
        lua_pushstring(L, "thread");
        break;
      default:
        lua_pushvalue(L, index);
        break;
    }
    lua_rawseti(L, -2, k);
    lua_pop(L, 1);
  }

  std::string text = "debug.te =\n{\n";
  CLuaGate::GetGlobal(L, "utils");
  const bool haveUtils = lua_istable(L, -1);
  lua_pop(L, 1);
  if (haveUtils && Table("utils").IsFunction("GetTextTable")) {
    const Function getText = Table("utils").GetFunction("GetTextTable");
    TableGive args;
    args << te << "  ";
    text += getText.CallUnboundWith(args, 1).GetString(1, "");
  }
  return text + "}\n";
}

void TableGet::CheckCount() const {
  if (m_nBase >= 0) return;
  const int height = lua_gettop(g_pLuaState);
  char line[256];
  std::snprintf(line, sizeof line, "Запрашивается %i аргументов, а имеется %i\n", m_nCount, height);
  THROW_GAME_EXCEPTION(std::string(m_szName != nullptr ? m_szName : "") +
                       " args: Кол-во аргументов не соответствует реальному\n" + line + Dump(1, height));
}

void TableGet::CheckArgument(int stackIndex, int type) const {
  const int element = stackIndex - m_nBase;
  const std::string name = m_szName != nullptr ? m_szName : "";
  char line[256];
  if (element > m_nCount) {
    std::snprintf(line, sizeof line, "Попытка чтения %i-го аргумента, а имеется %i\n", element, m_nCount);
    THROW_GAME_EXCEPTION(name + " args: выход за пределы кол-ва аргументов\n" + line +
                         Dump(m_nBase + 1, m_nBase + m_nCount));
  }
  if (lua_type(g_pLuaState, stackIndex) != type) {
    std::snprintf(line, sizeof line, "Попытка получить [%i] как %s\n", element, lua_typename(g_pLuaState, type));
    THROW_GAME_EXCEPTION(name + " args : несоответствие типов...\n" + line + Dump(m_nBase + 1, m_nBase + m_nCount));
  }
}

}  // namespace nScript
