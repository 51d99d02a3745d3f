#include "script/LuaObject.h"

namespace lua {

const std::string& CLuaObject::GetString() const {
  static const std::string empty;
  return empty;
}

}  // namespace lua
