#pragma once
// A quest of the table Quest: its name, its table and the table's function CheckFinish,
// which the world map calls with the table to let the quest test itself.
#include <string>

#include "core/RefPtr.h"
#include "script/LOLuaFunction.h"
#include "script/LOTable.h"

struct ST_QUEST_INFO {
  // Takes a counted reference to a copy of t (t may be the moving child of a walk),
  // releasing an earlier one; name = t's key; CheckFinish = the function field
  // "CheckFinish" (the value layer's error when it is not a function).
  void Set(lua::CLOTable* t);

  std::string m_sName;
  // The function is taken from the table and names it as its parent: the table is
  // declared first so that it goes last.
  CRefPtr<lua::CLOTable> m_pTable;
  CRefPtr<lua::CLOLuaFunction> m_pCheckFinish;
};
