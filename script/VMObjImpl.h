#pragma once
// The common base of the classes that live on the one Lua state. Handles are values:
// a copy starts with its own count of 0.
#include "core/Object.h"

namespace nScript {

class VMObjImpl : public Object {
 public:
  VMObjImpl() = default;
  VMObjImpl(const VMObjImpl&) : Object() {}
  VMObjImpl& operator=(const VMObjImpl&) { return *this; }
};

}  // namespace nScript
