/*
 * Carries a creature's defence event into Lua: it builds the call on the Lua stack, runs it
 * protected, logs a failure and restores the stack.
 */
#include "tactic/CreatureScriptListener.h"

#include "core/ErrorLog.h"
#include "script/LuaGuard.h"
#include "script/ScriptEventArgs.h"
#include "script/VM.h"

CreatureScriptListener::CreatureScriptListener(const nScript::Function& function, iListener* next)
    : iListener(next), m_Function(function) {}

CreatureScriptListener::iListener* CreatureScriptListener::Clone(iListener* next) const {
  return new CreatureScriptListener(m_Function, next);
}

void CreatureScriptListener::OnEvent(evCreatureInfo& info) {
  lua_State* L = nScript::g_pLuaState;
  const int top = lua_gettop(L);
  // The VM's error handler (when one is set) sits below the function and adds its trace.
  int handler = 0;
  nScript::VM* vm = nScript::VM::Instance();
  if (vm != nullptr && vm->m_pErrorHandler) {
    vm->m_pErrorHandler->PushValue();
    // The handler's absolute index: with 5 values on the stack it is 6 and the function 7. 0 means
    // no handler.
    handler = top + 1;
  }
  m_Function.PushValue();
  int nArgs = 0;
  // The self value must go on before the event's arguments and counts as one of them.
  if (m_Function.IsBound()) {
    m_Function.m_self.PushValue();
    ++nArgs;
  }
  nScript::ScriptEventArgs args;
  info.Push(args);
  nArgs += args.GetArgs().m_nCount;
  if (CLuaGuard::ProtectedCall(L, nArgs, 0, handler) != 0) {
    const char* text = lua_tostring(L, -1);
    s_sLastError = text != nullptr ? text : "??";
    WriteErrorLog("Defence listener failed: " + s_sLastError + "\n");
  }
  // Removes the handler and any error message, which the call itself leaves behind.
  lua_settop(L, top);
}

bool CreatureScriptListener::IsForFunction(const nScript::Function& function) const { return m_Function == function; }

void CreatureScriptListener::Subscribe(nEvent::Event<evCreatureInfo>& event, const nScript::Function& function) {
  event.AddListener(new CreatureScriptListener(function, nullptr));
}

void CreatureScriptListener::Unsubscribe(nEvent::Event<evCreatureInfo>& event, const nScript::Function& function) {
  event.RemoveScriptListener(function);
}
