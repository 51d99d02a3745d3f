#include "gui/LuaArgs.h"

#include "core/GameException.h"
#include "gui/GUIElement.h"
#include "script/ScriptListener.h"

namespace nGUI {

nScript::Table TableField(const nScript::Table& table, const char* key) {
  if (table.IsEmpty() || table.GetType(key) != LUA_TTABLE) return nScript::Table();
  return table.GetTable(key);
}

float NumberField(const nScript::Table& table, const char* key) {
  return table.IsEmpty() ? 0.0f : table.GetNumber(key, 0.0f);
}

std::string StringField(const nScript::Table& table, const char* key) {
  if (table.IsEmpty() || table.GetType(key) != LUA_TSTRING) return std::string();
  return table.GetString(key);
}

}  // namespace nGUI

namespace nGUI {

namespace {

[[noreturn]] void ThrowBadArg(const nScript::TableGet& args, int i, const char* what) {
  THROW_GAME_EXCEPTION(std::string(args.m_szName != nullptr ? args.m_szName : "?") + ": argument " + std::to_string(i) +
                       " must be " + what);
}

}  // namespace

bool HasArg(const nScript::TableGet& args, int i) {
  const int index = args.StackIndex(i);
  return index != 0 && i <= args.m_nCount && !lua_isnil(nScript::g_pLuaState, index);
}

bool IsArgOf(const nScript::TableGet& args, int i, int type) {
  const int index = args.StackIndex(i);
  return index != 0 && i <= args.m_nCount && lua_type(nScript::g_pLuaState, index) == type;
}

float NumberArg(const nScript::TableGet& args, int i, float byDefault) {
  if (!HasArg(args, i)) return byDefault;
  return RequireNumber(args, i);
}

float RequireNumber(const nScript::TableGet& args, int i) {
  const int index = args.StackIndex(i);
  if (index == 0 || i > args.m_nCount || !lua_isnumber(nScript::g_pLuaState, index)) ThrowBadArg(args, i, "a number");
  return static_cast<float>(lua_tonumber(nScript::g_pLuaState, index));
}

std::string RequireString(const nScript::TableGet& args, int i) {
  if (!IsArgOf(args, i, LUA_TSTRING) && !IsArgOf(args, i, LUA_TNUMBER)) ThrowBadArg(args, i, "a string");
  return args.GetString(i);
}

std::string StringArg(const nScript::TableGet& args, int i, const char* byDefault) {
  if (!HasArg(args, i)) return byDefault;
  return RequireString(args, i);
}

void AddClickFromArgs(iGUIElement& element, const nScript::TableGet& args, int tableArg, int functionArg) {
  if (HasArg(args, tableArg)) {
    if (!IsArgOf(args, tableArg, LUA_TTABLE)) ThrowBadArg(args, tableArg, "a table");
    if (!IsArgOf(args, functionArg, LUA_TFUNCTION)) ThrowBadArg(args, functionArg, "a function");
    nEvent::AddScriptListener(element.m_ClickListeners, args.GetFunction(functionArg, args.GetTable(tableArg)));
  } else if (HasArg(args, functionArg)) {
    if (!IsArgOf(args, functionArg, LUA_TFUNCTION)) ThrowBadArg(args, functionArg, "a function");
    nEvent::AddScriptListener(element.m_ClickListeners, args.GetFunction(functionArg));
  }
}

}  // namespace nGUI
