#pragma once
// A window over values on the Lua stack: the arguments of a C function or method called from
// Lua, or the results of a call into Lua. Element 1 is the first value of the window.
// A window made with pop set removes the top `count` values of the stack when it is
// destroyed, so windows must be destroyed in the reverse order of their making.
#include <string>

#include "core/TruncateToInt.h"
#include "script/Function.h"
#include "script/Table.h"
#include "script/VM.h"

namespace nScript {

class TableGet : public VMObjImpl {
 public:
  class ArgRef;

  // The top `count` values of the stack.
  TableGet(const char* name, int count, bool pop)
      : m_szName(name), m_nCount(count), m_nBase(lua_gettop(g_pLuaState) - count), m_bPop(pop) {}
  // The whole stack of the running C function.
  TableGet(const char* name, bool pop) : m_szName(name), m_nCount(lua_gettop(g_pLuaState)), m_nBase(0), m_bPop(pop) {}
  // Takes the window over: the new window pops, the source no longer does.
  TableGet(TableGet& source);
  TableGet(TableGet&& source) : TableGet(source) {}
  TableGet& operator=(const TableGet&) = delete;
  ~TableGet() noexcept(false) override {
    if (m_bPop && m_nCount > 0) lua_pop(g_pLuaState, m_nCount);
    m_nCount = 0;
  }

  // Element i as text: a string, or a number (converted in place). Anything else throws,
  // naming the window and the element.
  std::string GetString(int i) const;
  // The default when i is beyond the window or element i is nil.
  std::string GetString(int i, const char* byDefault) const;
  // A handle to element i (no type check).
  Table GetTable(int i) const;
  Table GetTable(int i, const Table& byDefault) const;
  // Element i as an unbound function, or bound to self.
  Function GetFunction(int i) const;
  Function GetFunction(int i, const Table& self) const;
  // The program object that element i holds: null for nil and for a deleted object;
  // anything else, or an object of another class, throws.
  template <class T>
  T* GetObject(int i) const;

  // Stack index of element i, 0 when no such stack slot exists.
  int StackIndex(int i) const;
  // Stack index of element i for a read that gives nil's value for a missing slot: Lua
  // reads an index above the top as nil, so an element of the window needs no test of the
  // stack height. 0 when no such stack slot exists.
  int ReadIndex(int i) const {
    const int index = m_nBase + i;
    if (i >= 1 && i <= m_nCount && index >= 1) return index;
    return StackIndex(i);
  }

  // The argument checks of the older bindings. CheckCount throws when the window reaches
  // below the stack; CheckArgument when the element at the stack index is beyond the window
  // or not of the Lua type. The messages end with a dump of the values (debug.te).
  void CheckCount() const;
  void CheckArgument(int stackIndex, int type) const;

  ArgRef operator[](int i) const;

  const char* m_szName;
  int m_nCount;
  int m_nBase;
  bool m_bPop;

 private:
  iScriptable* Object(int i) const;
  [[noreturn]] void ThrowWrongObject(int i) const;
  std::string Dump(int first, int last) const;
};

// One element of a window, converted on use.
class TableGet::ArgRef {
 public:
  ArgRef(const TableGet* window, int index) : m_pWindow(window), m_nIndex(index) {}

  // The number, 0 when the element is not numeric.
  operator float() const {
    const int index = m_pWindow->ReadIndex(m_nIndex);
    return index != 0 ? static_cast<float>(lua_tonumber(g_pLuaState, index)) : 0.0f;
  }
  // The number truncated toward zero, NaN as 0 and beyond the int range clamped to it
  // (without it an int would take the bool conversion).
  operator int() const {
    const int index = m_pWindow->ReadIndex(m_nIndex);
    return index != 0 ? TruncateToInt(lua_tonumber(g_pLuaState, index)) : 0;
  }
  // Lua's truth of the element.
  operator bool() const {
    const int index = m_pWindow->ReadIndex(m_nIndex);
    return index != 0 && lua_toboolean(g_pLuaState, index) != 0;
  }
  operator std::string() const { return m_pWindow->GetString(m_nIndex); }
  operator Table() const { return m_pWindow->GetTable(m_nIndex); }
  operator Function() const { return m_pWindow->GetFunction(m_nIndex); }

 private:
  const TableGet* m_pWindow;
  int m_nIndex;
};

inline TableGet::ArgRef TableGet::operator[](int i) const { return ArgRef(this, i); }

template <class T>
T* TableGet::GetObject(int i) const {
  iScriptable* object = Object(i);
  if (object == nullptr) return nullptr;
  T* typed = dynamic_cast<T*>(object);
  if (typed == nullptr) ThrowWrongObject(i);
  return typed;
}

}  // namespace nScript
