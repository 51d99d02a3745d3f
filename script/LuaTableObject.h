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
    lua_setglobal(L, name);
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
    T* object = new CMade(L, m_pCollector);
    lua_pushlightuserdata(L, object);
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
    ~CMade() override { Live().erase(this); }
  };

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
    auto* object = lua_islightuserdata(L, -1) ? static_cast<T*>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 1);
    return IsAlive(object) ? object : nullptr;
  }
};
