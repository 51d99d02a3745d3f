#pragma once
// One Lua method of a program class T: the Lua name and the member operation, which takes
// the call's argument window (element 1 is the first argument after self), pushes its
// results and returns how many it pushed. A table of methods ends with a null name.

namespace nScript {
class TableGet;
}

template <class T>
struct ST_LUA_METHOD {
  const char* name;
  int (T::*method)(nScript::TableGet& args);
};
