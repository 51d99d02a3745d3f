#pragma once
// A number read through the value layer, kept as float.
#include "script/LuaObject.h"

namespace lua {

class CLONumber : public CLuaObject {
 public:
  explicit CLONumber(float value) : CLuaObject(LUA_TNUMBER), m_fValue(value) {}
  float GetNumber() const override { return m_fValue; }

  float m_fValue;
};

}  // namespace lua
