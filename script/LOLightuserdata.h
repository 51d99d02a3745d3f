#pragma once
// A light userdata read through the value layer.
#include "script/LuaObject.h"

namespace lua {

class CLOLightuserdata : public CLuaObject {
 public:
  explicit CLOLightuserdata(void* value) : CLuaObject(LUA_TLIGHTUSERDATA), m_pValue(value) {}
  void* GetLightUserData() const override { return m_pValue; }

  void* m_pValue;
};

}  // namespace lua
