#include "script/ReadNPCInfo.h"

#include <utility>

#include "script/LOTableWalk.h"

void CReadNPCInfo::Load() {
  // The old records' tables hang below the old NPC object: they go first.
  m_NPCs.clear();
  m_pNPCTable = lua::GlobalTable().GetTable("NPC");
  lua::ForEachTableValue(*m_pNPCTable, [this](lua::CLOTable& e) {
    auto info = std::make_unique<ST_NPC_INFO>();
    info->m_pTable = new lua::CLOTable(e);
    info->Read();
    std::string name = info->m_sName;
    m_NPCs[std::move(name)] = std::move(info);
  });
}
