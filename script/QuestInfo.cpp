#include "script/QuestInfo.h"

#include "script/LOTableWalk.h"

void ST_QUEST_INFO::Set(lua::CLOTable* t) {
  m_pCheckFinish.Release();
  m_pTable = new lua::CLOTable(*t);
  m_sName = lua::KeyText(*m_pTable);
  m_pCheckFinish = m_pTable->GetFunction("CheckFinish");
}
