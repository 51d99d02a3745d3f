#pragma once
// Exposes a program class T to Lua. A bound class derives from nScript::iScriptable and
// declares, for itself:
//   using LuaBase = <the nearest bound base class, or void>;
//   static const ST_LUA_METHOD<T>* LuaMethods();   // its own methods, ended by a null name
//   explicit T(nScript::TableGet& args);            // for Class:new (Register only)
//   void Push() override { CLuaClass<T>::Push(this); }
//
// Register(name) makes the global class table {new = ...}; every object value is a full
// userdata with T's metatable (__tostring, __eq, __gc, __index = the method table). The
// method table holds delete and one closure per method of T and of its bound bases, the
// most basic first, so a method declared again lower down wins. RegisterObject(name, object)
// makes a global object instead: no new, no delete, no __gc.
//
// A method called on anything but a live object of its class throws
// "В функцию [<class>::<method>] передали self == 0". Lua never deletes an object: __gc
// only clears its value, and delete frees only objects that a script made with new; a
// delete of any other object (one the program pushed) is refused with a message on the
// console, and the object stays. A delete while a method of the object runs (from a
// callback the method calls) takes effect when that method returns.
//
// Every function given to Lua enters through CLuaGuard, so a program exception inside one
// becomes a Lua error where a script's pcall or a coroutine would catch it.
#include <cstdio>
#include <memory>
#include <new>
#include <type_traits>

#include "script/LuaClassBase.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/LuaMethod.h"
#include "script/TableGet.h"
#include "script/VM.h"

template <class T>
class CLuaClass {
 public:
  using Base = typename T::LuaBase;
  static_assert(std::is_base_of_v<nScript::iScriptable, T>, "a bound class is an nScript::iScriptable");
  static_assert(std::is_same_v<decltype(&T::LuaMethods), const ST_LUA_METHOD<T>* (*)()>,
                "a bound class declares its own LuaMethods()");
  static_assert(std::is_void_v<Base> || (std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>),
                "LuaBase names a base class of T, or void");

  static void Register(const char* name) {
    lua_State* L = nScript::g_pLuaState;
    m_szClassName = name;
    lua_pushstring(L, name);
    lua_newtable(L);
    lua_pushcfunction(L, CLuaGuard::Call<New>);
    nScript::CLuaGate::SetField(L, -2, "new");
    nScript::CLuaGate::SetTable(L, LUA_GLOBALSINDEX);

    lua_newtable(L);  // method table
    lua_newtable(L);  // metatable
    lua_pushstring(L, name);  // names the class when a delete is refused
    lua_pushcclosure(L, CLuaGuard::Call<CLuaClassBase::Delete>, 1);
    nScript::CLuaGate::SetField(L, -3, "delete");
    SetMetaMethods(L, true);
    CLuaClassBase::StoreMetatable(L, &m_MetatableKey);
    BuildMethodTable();
    lua_pop(L, 1);
  }

  static void RegisterObject(const char* name, T* object) {
    lua_State* L = nScript::g_pLuaState;
    m_szClassName = name;
    lua_newtable(L);  // method table
    lua_newtable(L);  // metatable
    SetMetaMethods(L, false);
    CLuaClassBase::StoreMetatable(L, &m_MetatableKey);
    BuildMethodTable();
    lua_pop(L, 1);
    lua_pushstring(L, name);
    Push(L, object);
    nScript::CLuaGate::SetTable(L, LUA_GLOBALSINDEX);
  }

  // Expects the method table on top of the stack.
  static void BuildMethodTable() { BuildMethodTableFor<T>(); }

  static void PushMethodTable(const ST_LUA_METHOD<T>* first) { PushMethodTableFor<T>(first); }

  // The method table of class D (T or a class derived from it) is being built: T's base
  // adds its methods first, then T. Each closure is the thunk for D, which takes an object
  // of exactly class D without a dynamic cast.
  template <class D>
  static void BuildMethodTableFor() {
    if (!m_bFilled) {
      m_pMethods = T::LuaMethods();
      m_bFilled = true;
    }
    if constexpr (!std::is_void_v<Base>) CLuaClass<Base>::template BuildMethodTableFor<D>();
    PushMethodTableFor<D>(m_pMethods);
  }

  // For each entry: method table[name] = closure of Thunk<D> with the entry as its upvalue.
  template <class D>
  static void PushMethodTableFor(const ST_LUA_METHOD<T>* first) {
    lua_State* L = nScript::g_pLuaState;
    for (const ST_LUA_METHOD<T>* entry = first; entry != nullptr && entry->name != nullptr; ++entry) {
      lua_pushstring(L, entry->name);
      lua_pushlightuserdata(L, const_cast<ST_LUA_METHOD<T>*>(entry));
      lua_pushcclosure(L, CLuaGuard::Call<Thunk<D>>, 1);
      lua_rawset(L, -3);
    }
  }

  // The registry key of T's metatable.
  static const void* MetatableKey() { return &m_MetatableKey; }

  static void Push(T* object) { Push(nScript::g_pLuaState, object); }

  static void Push(lua_State* L, T* object) {
    CLuaClassBase::PushObject(L, object, &m_MetatableKey, m_szClassName);
  }

  // Class:new(...): the arguments after the class table form the constructor's window. The
  // window leaves them on the stack (only the new object is returned): popping them while a
  // constructor's Lua error unwinds would take the error message with them.
  static int New(lua_State* L) {
    CLuaClassBase::StateScope scope(L);
    std::unique_ptr<T> object;
    {
      nScript::TableGet args(m_szClassName, lua_gettop(L) - 1, false);
      object.reset(new (std::nothrow) T(args));
    }
    if (object) object->m_bScriptOwned = true;
    Push(L, object.get());
    object.release();
    return 1;
  }

  // obj:Method(...): upvalue 1 is the method's entry; D is the class whose method table
  // holds the closure.
  template <class D>
  static int Thunk(lua_State* L) {
    const auto* entry = static_cast<const ST_LUA_METHOD<T>*>(lua_touserdata(L, lua_upvalueindex(1)));
    T* self = Self<D>(L);
    if (self == nullptr) CLuaClassBase::ThrowBadSelf(m_szClassName, entry->name);

    CLuaClassBase::StateScope scope(L);
    // The window over the arguments: the whole stack but self.
    nScript::TableGet args(entry->name, false);
    args.m_nBase = 1;
    const int n = --args.m_nCount;
    int results = 0;
    CLuaClassBase::CallScope call(self);
    try {
      results = (self->*(entry->method))(args);
    } catch (...) {
      // Ended here rather than in a destructor: a delete that throws replaces the exception.
      call.End();
      throw;
    }
    call.End();
    // Lua returns the top `results` values. The arguments need to go only when the member
    // returns more than it pushed: then, as ever, self and what it pushed are returned.
    if (results > lua_gettop(L) - 1 - n) {
      for (int i = 0; i < n; ++i) lua_remove(L, 2);
    }
    return results;
  }

  // tostring(obj): "<class> (<pointer>)".
  static int ToString(lua_State* L) {
    const ST_LUA_OBJECT* block = CLuaClassBase::ToObject(L, 1);
    std::snprintf(m_TextBuffer, sizeof m_TextBuffer, "%s (%p)", m_szClassName != nullptr ? m_szClassName : "",
                  block != nullptr ? static_cast<void*>(block->object) : nullptr);
    lua_pushstring(L, m_TextBuffer);
    return 1;
  }

  static inline const char* m_szClassName = nullptr;

 private:
  // Expects the method table below the metatable on top of the stack.
  static void SetMetaMethods(lua_State* L, bool withGc) {
    lua_pushcfunction(L, CLuaGuard::Call<ToString>);
    nScript::CLuaGate::SetField(L, -2, "__tostring");
    lua_pushcfunction(L, CLuaGuard::Call<CLuaClassBase::Equal>);
    nScript::CLuaGate::SetField(L, -2, "__eq");
    if (withGc) {
      lua_pushcfunction(L, CLuaGuard::Call<CLuaClassBase::Gc>);
      nScript::CLuaGate::SetField(L, -2, "__gc");
    }
    lua_pushvalue(L, -2);
    nScript::CLuaGate::SetField(L, -2, "__index");
  }

  // The live object of argument 1 as a T. An object pushed by class D (the usual case) is
  // known to be a D without a dynamic cast; any other value (an object pushed through
  // another class, one whose metatable a script changed, anything else) takes the full test.
  template <class D>
  static T* Self(lua_State* L) {
    if constexpr (requires(nScript::iScriptable* p) { static_cast<D*>(p); }) {
      const ST_LUA_OBJECT* block = CLuaClassBase::ToObjectOf(L, 1, CLuaClass<D>::MetatableKey());
      if (block != nullptr) {
        nScript::iScriptable* object = CLuaClassBase::LiveObject(block);
        return object != nullptr ? static_cast<D*>(object) : nullptr;
      }
    }
    nScript::iScriptable* object = CLuaClassBase::LiveObject(CLuaClassBase::ToObject(L, 1));
    return object != nullptr ? dynamic_cast<T*>(object) : nullptr;
  }

  static inline char m_MetatableKey = 0;
  static inline const ST_LUA_METHOD<T>* m_pMethods = nullptr;
  static inline bool m_bFilled = false;
  static inline char m_TextBuffer[256] = {};
};
