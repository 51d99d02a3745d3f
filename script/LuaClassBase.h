#pragma once
// What every class binding shares: the contents of an object userdata, the mark that tells
// the binding's metatables from any other, and the Lua functions delete, __gc and __eq.
#include <cstdint>

#include <lua.hpp>

#include "script/VM.h"
#include "script/iScriptable.h"

// The block of a full userdata that stands for a program object. A userdata is taken for
// one only when it has a binding's metatable and exactly this size (the binding makes the
// only full userdata of this size).
struct ST_LUA_OBJECT {
  nScript::iScriptable* object;  // null after delete or collection
  std::uint32_t slot;            // the object's slot and its generation when it was pushed
  std::uint32_t generation;
  const void* classKey;  // the metatable key of the class that pushed it
  bool retargeted;       // a script gave the value another metatable (debug.setmetatable)
};

class CLuaClassBase {
 public:
  // Makes the state of a call from Lua (a coroutine's, perhaps) the one that handles and
  // windows use while the bound operation runs.
  class StateScope {
   public:
    explicit StateScope(lua_State* L) : m_pSaved(nScript::g_pLuaState) { nScript::g_pLuaState = L; }
    ~StateScope() { nScript::g_pLuaState = m_pSaved; }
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
  // Pushes the metatable kept under the key (nil when none is).
  static void PushMetatable(lua_State* L, const void* metatableKey);

  // The block of the value at the index when it is a userdata made by a binding, else null.
  static ST_LUA_OBJECT* ToObject(lua_State* L, int index);
  // The block of the value at the index when it is a block pushed by the class of the key
  // that still has the metatable the binding gave it; else null. The quick test of a method
  // call, which then may take the object for that class without a dynamic cast: such a
  // block passes ToObject, so the answer is the same.
  static ST_LUA_OBJECT* ToObjectOf(lua_State* L, int index, const void* classKey) {
    auto* block = static_cast<ST_LUA_OBJECT*>(lua_touserdata(L, index));
    // A light userdata has length 0, so only a full userdata passes the size test.
    if (block == nullptr || lua_objlen(L, index) != sizeof(ST_LUA_OBJECT)) return nullptr;
    return block->classKey == classKey && !block->retargeted ? block : nullptr;
  }
  // Replaces the debug library's setmetatable with one that marks a block before changing
  // its metatable, so that ToObjectOf leaves such a value to the full test.
  static void WatchMetatables(lua_State* L);
  // The block's object when it has not been deleted meanwhile, else null.
  static nScript::iScriptable* LiveObject(const ST_LUA_OBJECT* block) {
    return block != nullptr ? nScript::iScriptable::Live(block->object, block->slot, block->generation) : nullptr;
  }

  // Brackets a method call from Lua on a live object. A script's delete of the object
  // while the call runs is carried out when the last such call ends. An object that the
  // program itself destroyed meanwhile is not touched again.
  class CallScope {
   public:
    explicit CallScope(nScript::iScriptable* object)
        : m_pObject(object), m_nSlot(object->m_nScriptSlot), m_nGeneration(object->m_nScriptGeneration) {
      ++object->m_nScriptCalls;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
    // Called once, when the call has ended (normally or by an exception).
    void End() {
      if (!nScript::iScriptable::Exists(m_pObject, m_nSlot, m_nGeneration)) return;
      if (--m_pObject->m_nScriptCalls == 0 && m_pObject->m_bDeletePending) delete m_pObject;
    }

   private:
    nScript::iScriptable* m_pObject;
    std::uint32_t m_nSlot;
    std::uint32_t m_nGeneration;
  };

  // obj:delete(): deletes an object that a script made with Class:new and clears the value;
  // a deleted object is left alone. An object of the program is not deleted: the refusal
  // is written to the console (the output hook), naming the class held in upvalue 1.
  // While a method of the object runs, the object is only marked (it counts as deleted from
  // then on) and goes when that method returns.
  static int Delete(lua_State* L);
  // __gc: clears the value; the object is not touched.
  static int Gc(lua_State* L);
  // __eq: true when both values hold the same object pointer.
  static int Equal(lua_State* L);

  // "В функцию [" + className + "::" + method + "] передали self == 0"
  [[noreturn]] static void ThrowBadSelf(const char* className, const char* method);
};
