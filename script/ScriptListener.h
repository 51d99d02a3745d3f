#pragma once
// Lua functions as listeners of the program's events (core/Event.h). The information record
// gives its values through Push to the Lua stack, and the function is called with them
// (after its self table, when bound) unprotected, like every call into Lua: a script error
// reaches the panic handler. The results are dropped.
//
// Adding goes through AddScriptListener below; the event's own RemoveScriptListener takes
// the listeners of a function out again.
#include "core/Event.h"
#include "script/Function.h"
#include "script/ScriptEventArgs.h"

namespace nEvent {

template <class T>
class ScriptListener : public Event<T>::iListener {
 public:
  using iListener = typename Event<T>::iListener;

  ScriptListener(const nScript::Function& function, iListener* next) : iListener(next), m_Function(function) {}

  iListener* Clone(iListener* next) const override { return new ScriptListener(m_Function, next); }
  void OnEvent(T& info) override {
    nScript::ScriptEventArgs args;
    info.Push(args);
    m_Function.CallWith(args.GetArgs(), 0);
  }
  // Raw equality of the Lua functions; the self tables are not compared.
  bool IsForFunction(const nScript::Function& function) const override { return m_Function == function; }

  nScript::Function m_Function;
};

// The Lua function (with its self table, when bound) becomes the first listener of the event.
template <class T>
void AddScriptListener(Event<T>& event, const nScript::Function& function) {
  event.AddListener(new ScriptListener<T>(function, nullptr));
}

}  // namespace nEvent
