// The Lua method set "GUIElement", which every element class carries before its own methods.
#include <string>

#include "core/GameException.h"
#include "gui/GUIElement.h"
#include "script/ScriptListener.h"
#include "script/TableGive.h"

namespace nGUI {

namespace {

// Whether argument i was given and is not nil.
bool HasArgument(const nScript::TableGet& args, int i) {
  const int index = args.StackIndex(i);
  return index != 0 && i <= args.m_nCount && !lua_isnil(nScript::g_pLuaState, index);
}

bool IsArgumentOf(const nScript::TableGet& args, int i, int type) {
  const int index = args.StackIndex(i);
  return index != 0 && i <= args.m_nCount && lua_type(nScript::g_pLuaState, index) == type;
}

void RequireArgument(const nScript::TableGet& args, int i, int type, const char* method, const char* what) {
  if (!IsArgumentOf(args, i, type))
    THROW_GAME_EXCEPTION(std::string("GUIElement:") + method + ": argument " + std::to_string(i) + " must be " + what);
}

}  // namespace

int iGUIElement::LuaShow(nScript::TableGet& /*args*/) {
  Show();
  return 0;
}

int iGUIElement::LuaHide(nScript::TableGet& /*args*/) {
  Hide();
  return 0;
}

int iGUIElement::LuaType(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_sType;
  return out.m_nCount;
}

int iGUIElement::LuaWidth(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_vSize.x;
  return out.m_nCount;
}

int iGUIElement::LuaHeight(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_vSize.y;
  return out.m_nCount;
}

// SetEvent(table, function): the click list becomes that one listener; without both, empty.
int iGUIElement::LuaSetEvent(nScript::TableGet& args) {
  m_ClickListeners.Clear();
  if (!HasArgument(args, 1) || !HasArgument(args, 2)) return 0;
  RequireArgument(args, 1, LUA_TTABLE, "SetEvent", "a table");
  RequireArgument(args, 2, LUA_TFUNCTION, "SetEvent", "a function");
  nEvent::AddScriptListener(m_ClickListeners, args.GetFunction(2, args.GetTable(1)));
  return 0;
}

// SetToolTip(element): the element (hidden at once) shows as this one's tooltip; nil clears.
int iGUIElement::LuaSetToolTip(nScript::TableGet& args) {
  SetToolTip(HasArgument(args, 1) ? args.GetObject<iGUIElement>(1) : nullptr);
  return 0;
}

// SubscribeOnDoubleClick(table, function) or (function): one more double-click listener.
int iGUIElement::LuaSubscribeOnDoubleClick(nScript::TableGet& args) {
  if (HasArgument(args, 2)) {
    RequireArgument(args, 1, LUA_TTABLE, "SubscribeOnDoubleClick", "a table");
    RequireArgument(args, 2, LUA_TFUNCTION, "SubscribeOnDoubleClick", "a function");
    nEvent::AddScriptListener(m_DoubleClickListeners, args.GetFunction(2, args.GetTable(1)));
  } else {
    RequireArgument(args, 1, LUA_TFUNCTION, "SubscribeOnDoubleClick", "a function");
    nEvent::AddScriptListener(m_DoubleClickListeners, args.GetFunction(1));
  }
  return 0;
}

int iGUIElement::LuaSetCursorStateOnEnter(nScript::TableGet& args) {
  m_sCursorState = args.GetString(1, "Use");
  return 0;
}

int iGUIElement::LuaDisableRepeatClick(nScript::TableGet& /*args*/) {
  m_bRepeatClick = false;
  return 0;
}

const ST_LUA_METHOD<iGUIElement>* iGUIElement::LuaMethods() {
  static const ST_LUA_METHOD<iGUIElement> methods[] = {
      {"Show", &iGUIElement::LuaShow},
      {"Hide", &iGUIElement::LuaHide},
      {"Type", &iGUIElement::LuaType},
      {"Width", &iGUIElement::LuaWidth},
      {"Height", &iGUIElement::LuaHeight},
      {"SetEvent", &iGUIElement::LuaSetEvent},
      {"Disable", &iGUIElement::Disable},
      {"Enable", &iGUIElement::Enable},
      {"SetToolTip", &iGUIElement::LuaSetToolTip},
      {"SubscribeOnDoubleClick", &iGUIElement::LuaSubscribeOnDoubleClick},
      {"SetCursorStateOnEnter", &iGUIElement::LuaSetCursorStateOnEnter},
      {"DisableRepeatClick", &iGUIElement::LuaDisableRepeatClick},
      {nullptr, nullptr}};
  return methods;
}

void RegisterGUIElementClass() { CLuaClass<iGUIElement>::Register("GUIElement"); }

}  // namespace nGUI
