#include "script/ReadQuestInfo.h"

#include <utility>

#include "script/LOTableWalk.h"
#include "script/LuaLayer.h"

void CReadQuestInfo::Load() {
  lua::DoFile("quests");
  // The old records' tables hang below the old Quest object: they go first.
  m_Quests.clear();
  m_pQuestTable = lua::GlobalTable().GetTable("Quest");
  lua::ForEachTableValue(*m_pQuestTable, [this](lua::CLOTable& e) {
    auto info = std::make_unique<ST_QUEST_INFO>();
    info->Set(&e);
    std::string name = info->m_sName;
    m_Quests[std::move(name)] = std::move(info);
  });
}
