#pragma once
// The older value layer: Lua values read into counted heap objects. Objects start with count
// 0 and are held through CRefPtr (or deleted by whoever made them). The getters of this base
// answer false, null, 0, an empty string; each value class overrides its own.
#include <string>

#include <lua.hpp>

#include "core/GameObject.h"

namespace lua {

class CLOTable;
class CLOLuaFunction;

// The layer's state: the VM's, copied when lua::CLua is made.
extern lua_State* g_pLuaState;

class CLuaObject : public CGameObject {
 public:
  explicit CLuaObject(int type) : m_nType(type) {}
  CLuaObject(const CLuaObject& other) : CGameObject(), m_nType(other.m_nType) {}
  CLuaObject& operator=(const CLuaObject&) = delete;

  virtual bool GetBool() const { return false; }
  virtual void* GetLightUserData() const { return nullptr; }
  virtual float GetNumber() const { return 0.0f; }
  virtual const std::string& GetString() const;
  virtual CLOTable* GetTable() { return nullptr; }
  virtual CLOLuaFunction* GetFunction() { return nullptr; }

  // Lua's type code of the value (LUA_TNIL .. LUA_TFUNCTION).
  int m_nType;
};

}  // namespace lua
