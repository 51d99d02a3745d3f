/*
 * Turns a Lua {x, y, z} table into a position.
 */
#include "world/ObjPos.h"

#include "script/Table.h"

namespace Towns {

void ST_OBJ_POS::SetFromTable(const nScript::Table& t) {
  m_fX = t.GetNumber(1);
  // The type decides, so {1, "5", 3} gives y 0 and no height.
  m_bNoHeight = t.GetType(2) != LUA_TNUMBER;
  m_fY = m_bNoHeight ? 0.0f : t.GetNumber(2);
  m_fZ = t.GetNumber(3);
}

}  // namespace Towns
