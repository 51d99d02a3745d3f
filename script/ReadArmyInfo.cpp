#include "script/ReadArmyInfo.h"

#include <utility>

#include "script/LOTableWalk.h"
#include "script/LuaLayer.h"

void CReadArmyInfo::Load() {
  lua::DoFile("armys");
  // The old records' tables hang below the old Army object: they go first.
  m_Armies.clear();
  m_pArmyTable = lua::GlobalTable().GetTable("Army");
  lua::ForEachTableValue(*m_pArmyTable, [this](lua::CLOTable& e) {
    ST_ARMY_INFO army;
    army.Read(&e);
    m_Armies[lua::KeyText(e)] = std::move(army);
  });
}
