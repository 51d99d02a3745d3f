#include "script/CfgEntries.h"

#include "script/LOTable.h"

void ST_CFG_POS::Read(const lua::CLOTable& t) {
  // The value layer's getters are not const; a second handle to the same table reads it.
  lua::CLOTable table(t);
  m_fX = table.GetNumber(std::string("x"));
  m_fZ = table.GetNumber(std::string("z"));
  m_bNoHeight = table.GetType(std::string("y")) != LUA_TNUMBER;
  m_fY = m_bNoHeight ? 0.0f : table.GetNumber(std::string("y"));
}
