#pragma once
// The older binding form: a global creation function that makes a new program object per
// call and returns a plain Lua table standing for it. Element 0 of the table holds the
// object as a light userdata; every other field is a C closure over the method's position
// in T's method table. The table has no metatable and no delete: the object belongs to the
// collector remembered at registration (the global collector unless one is given).
//
// A class used this way declares:
//   T(lua_State* L, CCollector* collector);  // reads the creation call's arguments itself
//   static const ST_LUA_TABLE_METHOD<T>* LuaTableMethods();  // optional; null name ends it
//
// A class may declare `static constexpr bool LUA_FULL_USERDATA = true`: element 0 is then a
// full userdata holding the object, which the object clears when it is deleted (and which
// forgets the object when Lua collects it), so that copies of element 0 never follow a
// deleted object.
//
// A method called on anything but a table whose element 0 is a live object made by this
// form throws "В функцию [<name>::<method>] передали self == 0", as the class binding does.
// The creation function and the methods enter through CLuaGuard.
#include <string>
#include <type_traits>
#include <unordered_set>

#include <lua.hpp>

#include "core/Collector.h"
#include "core/GlobalCollector.h"
#include "script/LuaClassBase.h"
#include "script/LuaGate.h"
#include "script/LuaGuard.h"
#include "script/LuaTableMethod.h"
#include "script/VM.h"

template <class T>
class CLuaTableObject {
 public:
  static_assert(std::has_virtual_destructor_v<T>, "a table object is deleted by its collector through its base");
  static_assert(!std::is_final_v<T>, "the form tracks its objects through a class derived from T");
  static_assert(std::is_constructible_v<T, lua_State*, CCollector*>, "T(lua_State*, CCollector*) makes the object");

  // Sets the global `name` to the creation function and remembers the collector that new
  // objects go to; without one, the global collector. A later registration replaces both.
  static void Register(const char* name, CCollector* collector = nullptr) {
    lua_State* L = nScript::g_pLuaState;
    m_sName = name;
    lua_pushcfunction(L, CLuaGuard::Call<Create>);
    nScript::CLuaGate::SetGlobal(L, name);
    m_pCollector = collector != nullptr ? collector : CSingleton<CGlobalCollector>::Instance();
  }

  // The creation function: nil before any registration, else a new table object.
  static int Create(lua_State* L) {
    if (m_pCollector == nullptr) {
      lua_pushnil(L);
      return 1;
    }
    CLuaClassBase::StateScope scope(L);
    lua_newtable(L);
    const int table = lua_gettop(L);
    const ST_LUA_TABLE_METHOD<T>* methods = Methods();
    for (int i = 0; methods != nullptr && methods[i].name != nullptr; ++i) {
      lua_pushstring(L, methods[i].name);
      lua_pushnumber(L, i);
      lua_pushcclosure(L, CLuaGuard::Call<Dispatch>, 1);
      lua_rawset(L, table);
    }
    CMade* object = new CMade(L, m_pCollector);
    if constexpr (FULL_USERDATA) {
      auto** slot = static_cast<CMade**>(lua_newuserdata(L, sizeof(CMade*)));
      *slot = object;
      object->m_ppSlot = slot;
      PushSlotMetatable(L);
      lua_setmetatable(L, -2);
    } else {
      lua_pushlightuserdata(L, static_cast<T*>(object));
    }
    lua_rawseti(L, table, 0);
    lua_pushvalue(L, table);
    return 1;
  }

  // tbl:Method(...): upvalue 1 is the method's position in T's table.
  static int Dispatch(lua_State* L) {
    const ST_LUA_TABLE_METHOD<T>* entry = Entry(static_cast<int>(lua_tonumber(L, lua_upvalueindex(1))));
    if (entry == nullptr) CLuaClassBase::ThrowBadSelf(m_sName.c_str(), "?");
    T* self = Self(L);
    if (self == nullptr) CLuaClassBase::ThrowBadSelf(m_sName.c_str(), entry->name);
    CLuaClassBase::StateScope scope(L);
    return (self->*(entry->method))(L);
  }

  // True while the object made by this form has not been deleted.
  static bool IsAlive(const T* object) { return object != nullptr && Live().count(object) != 0; }

  static inline std::string m_sName;
  static inline CCollector* m_pCollector = nullptr;

 private:
  // The objects this form makes: each keeps itself in the set of live objects, so that a
  // table whose object its collector has deleted is recognised instead of followed.
  class CMade final : public T {
   public:
    CMade(lua_State* L, CCollector* collector) : T(L, collector) { Live().insert(this); }
    ~CMade() override {
      Live().erase(this);
      if (m_ppSlot != nullptr) *m_ppSlot = nullptr;
    }
    // The full userdata of element 0 while Lua keeps it (see LUA_FULL_USERDATA).
    CMade** m_ppSlot = nullptr;
  };

  static constexpr bool FULL_USERDATA = [] {
    if constexpr (requires { T::LUA_FULL_USERDATA; }) {
      return T::LUA_FULL_USERDATA;
    } else {
      return false;
    }
  }();

  // Lua collects a slot: its object, if still alive, no longer points back at it.
  static int CollectSlot(lua_State* L) {
    auto** slot = static_cast<CMade**>(lua_touserdata(L, 1));
    if (slot != nullptr && *slot != nullptr) (*slot)->m_ppSlot = nullptr;
    return 0;
  }

  // The metatable of this form's slots, one per class and Lua state (kept in the registry
  // under the address of this function).
  static void PushSlotMetatable(lua_State* L) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&PushSlotMetatable));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, CollectSlot);
    nScript::CLuaGate::SetField(L, -2, "__gc");
    lua_pushboolean(L, 0);
    nScript::CLuaGate::SetField(L, -2, "__metatable");
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&PushSlotMetatable));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }

  // The object of a slot of this form; null for any other value or a cleared slot.
  static T* FromSlot(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    PushSlotMetatable(L);
    const bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (!ours) return nullptr;
    CMade* object = *static_cast<CMade**>(lua_touserdata(L, index));
    return object;
  }

  // Never destroyed: a collector may delete the objects after this file's statics are gone.
  static std::unordered_set<const T*>& Live() {
    static auto* live = new std::unordered_set<const T*>;
    return *live;
  }

  static const ST_LUA_TABLE_METHOD<T>* Methods() {
    if constexpr (requires { T::LuaTableMethods(); }) {
      return T::LuaTableMethods();
    } else {
      return nullptr;
    }
  }

  static const ST_LUA_TABLE_METHOD<T>* Entry(int index) {
    const ST_LUA_TABLE_METHOD<T>* methods = Methods();
    for (int i = 0; methods != nullptr && methods[i].name != nullptr; ++i) {
      if (i == index) return &methods[i];
    }
    return nullptr;
  }

  // The live object of argument 1, a table object of this form; null for anything else.
  static T* Self(lua_State* L) {
    if (!lua_istable(L, 1)) return nullptr;
    lua_rawgeti(L, 1, 0);
    T* object = nullptr;
    if constexpr (FULL_USERDATA) {
      object = FromSlot(L, -1);
    } else if (lua_islightuserdata(L, -1)) {
      object = static_cast<T*>(lua_touserdata(L, -1));
    }
    lua_pop(L, 1);
    return IsAlive(object) ? object : nullptr;
  }
};
