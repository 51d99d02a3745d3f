#pragma once
// A nil read through the value layer.
#include "script/LuaObject.h"

namespace lua {

class CLONil : public CLuaObject {
 public:
  CLONil() : CLuaObject(LUA_TNIL) {}
};

}  // namespace lua
