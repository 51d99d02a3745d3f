#pragma once
// A trigger made by a script: LuaTrigger:new(f) calls f without arguments on every update of
// the current update-render list until f returns a true value (anything but nothing, nil
// and false), then the trigger deletes itself. Lua class "LuaTrigger" with no methods but
// delete. A Lua error inside f is not caught here.
#include "script/Function.h"
#include "script/LuaClass.h"
#include "script/iScriptable.h"
#include "world/iTrigger.h"

class LuaTrigger : public iTrigger, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<LuaTrigger>* LuaMethods();

  // Argument 1 must be a function: anything else would only fail later, in an update where
  // nothing can catch it, so it throws here (a Lua error of the new call). Throws as well
  // when no update-render list is current.
  explicit LuaTrigger(nScript::TableGet& args);
  ~LuaTrigger() noexcept(false) override;

  // The elapsed time is not passed to the function.
  void Update(float elapsedMs) override;
  void Push() override { CLuaClass<LuaTrigger>::Push(this); }

  nScript::Function m_Function;
};

void RegisterLuaTriggerClass();
