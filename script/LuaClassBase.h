#pragma once
// What every class binding shares: the contents of an object userdata, the mark that tells
// the binding's metatables from any other, and the Lua functions delete, __gc and __eq.
#include <cstdint>

#include <lua.hpp>

#include "script/iScriptable.h"

// The block of a full userdata that stands for a program object.
struct ST_LUA_OBJECT {
  nScript::iScriptable* object;  // null after delete or collection
  std::uint64_t serial;          // the object's serial when it was pushed
};

class CLuaClassBase {
 public:
  // Makes the state of a call from Lua (a coroutine's, perhaps) the one that handles and
  // windows use while the bound operation runs.
  class StateScope {
   public:
    explicit StateScope(lua_State* L);
    ~StateScope();
    StateScope(const StateScope&) = delete;
    StateScope& operator=(const StateScope&) = delete;

   private:
    lua_State* m_pSaved;
  };

  // Pushes a new userdata for the object (which may be null) with the metatable kept under
  // the key; throws when no metatable is kept there (the class is not registered).
  static void PushObject(lua_State* L, nScript::iScriptable* object, const void* metatableKey,
                         const char* className);
  // Pops the metatable on top of the stack into the registry under the key and marks it as
  // a binding's metatable.
  static void StoreMetatable(lua_State* L, const void* metatableKey);

  // The block of the value at the index when it is a userdata made by a binding, else null.
  static ST_LUA_OBJECT* ToObject(lua_State* L, int index);
  // The block's object when it has not been deleted meanwhile, else null.
  static nScript::iScriptable* LiveObject(const ST_LUA_OBJECT* block);

  // obj:delete(): deletes an object that a script made with Class:new and clears the value;
  // a deleted object is left alone. An object of the program is not deleted: the refusal
  // is written to the console (the output hook), naming the class held in upvalue 1.
  static int Delete(lua_State* L);
  // __gc: clears the value; the object is not touched.
  static int Gc(lua_State* L);
  // __eq: true when both values hold the same object pointer.
  static int Equal(lua_State* L);

  // "В функцию [" + className + "::" + method + "] передали self == 0"
  [[noreturn]] static void ThrowBadSelf(const char* className, const char* method);
};
