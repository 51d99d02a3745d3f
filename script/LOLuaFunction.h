#pragma once
// A function of the value layer, taken from a table (its parent), which CallWithSelf passes
// as the only argument.
#include <string>

#include "script/LuaObject.h"

namespace lua {

class CLOLuaFunction : public CLuaObject {
 public:
  // Takes the function on top of the stack (popping it); anything else throws
  // "Ошибка при создании CLOLuaFunction - нет функции" (source "CLua", line 149).
  CLOLuaFunction(const std::string& name, CLOTable* parent);
  // The same after moving the value at the stack index to the top.
  CLOLuaFunction(int stackIndex, const std::string& name, CLOTable* parent);
  CLOLuaFunction(const CLOLuaFunction&) = delete;
  CLOLuaFunction& operator=(const CLOLuaFunction&) = delete;
  ~CLOLuaFunction() noexcept(false) override;

  CLOLuaFunction* GetFunction() override { return this; }

  // Calls the function unprotected with the parent's table (nil without a parent); all
  // results stay on the stack.
  void CallWithSelf();

  int m_nRef = LUA_REFNIL;
  std::string m_sName;
  CLOTable* m_pParent;

 private:
  void TakeTop();
};

}  // namespace lua
