#pragma once
// A boolean read through the value layer.
#include "script/LuaObject.h"

namespace lua {

class CLOBool : public CLuaObject {
 public:
  explicit CLOBool(bool value) : CLuaObject(LUA_TBOOLEAN), m_bValue(value) {}
  bool GetBool() const override { return m_bValue; }

  bool m_bValue;
};

}  // namespace lua
