#pragma once
// A handle to a Lua function, optionally bound to a self table that calls pass first.
// Every call is an ordinary unprotected Lua call: a script error ends the process through
// the panic function (VM.h). A call returns a window over its results that removes them from
// the stack when it is destroyed; nResults -1 keeps all results.
#include "script/Table.h"

namespace nScript {

class TableGet;
class TableGive;

class Function : public VMObjImpl {
 public:
  Function() = default;
  // The global function of that name; throws "." + name + " - не Lua-функция." otherwise.
  explicit Function(const char* name);
  // The value at the stack index (no type check), unbound.
  explicit Function(int stackIndex);
  // The same, bound to the table as self.
  Function(int stackIndex, const Table& self);
  Function(const Function& other);
  Function(Function&& other) noexcept;
  Function& operator=(const Function& other);
  Function& operator=(Function&& other) noexcept(false);
  ~Function() noexcept(false) override;

  // Calls with no arguments but self when bound.
  TableGet Call(int nResults) const;
  // The arguments are already on the stack: the function (and self when bound) go below them.
  TableGet CallWith(const TableGive& args, int nResults) const;
  TableGet CallUnbound(int nResults) const;
  TableGet CallUnboundWith(const TableGive& args, int nResults) const;

  // With this function and nArgs arguments already pushed, calls it protected, with the
  // VM's error handler when one is set. A failure throws CGameException "Ошибка при вызове
  // функции - " + utils.GetFunctionName(function) + "\n" + the error text ("??" when it is
  // not a string).
  TableGet ProtectedCall(int nArgs, int nResults) const;

  // Calls the script function utils.FindObjectAndClear with this function, then empties the handle.
  void FindObjectAndClear();

  // Raw equality of the two functions (the self tables are not compared).
  bool operator==(const Function& other) const;

  void PushValue() const;
  bool IsBound() const { return !m_self.IsEmpty(); }

  Table m_self;
  int m_nRef = LUA_REFNIL;

 private:
  TableGet Invoke(int nArgs, bool withSelf, int nResults) const;
};

// An unprotected call of the function below the nArgs arguments that the caller pushed.
TableGet CallFunction(int nArgs, int nResults);

}  // namespace nScript

#include "script/TableGet.h"
