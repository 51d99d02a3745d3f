#pragma once
// A string read through the value layer.
#include <string>

#include "script/LuaObject.h"

namespace lua {

class CLOString : public CLuaObject {
 public:
  explicit CLOString(std::string value) : CLuaObject(LUA_TSTRING), m_sValue(std::move(value)) {}
  const std::string& GetString() const override { return m_sValue; }

  std::string m_sValue;
};

}  // namespace lua
