/*
 * Turns an army's Lua table into a record, filling a temporary troop for each entry and copying
 * it.
 */
#include "script/ArmyInfo.h"

#include "script/LOTableWalk.h"

void ST_ARMY_INFO::Read(lua::CLOTable* t) {
  m_pTable = new lua::CLOTable(*t);
  const CRefPtr<lua::CLOTable> troops = m_pTable->GetTable("troops");
  lua::ForEachTableValue(*troops, [this](lua::CLOTable& u) {
    ST_TROOP_INFO troop;
    troop.Read(&u);
    m_Troops.push_back(troop);
  });
}
