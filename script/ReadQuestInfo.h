#pragma once
// The quests by name, from the table Quest that the script "quests" defines:
//   Quest = { <name> = { CheckFinish = function(self) ... end, ... }, ... }
// Fields of Quest that are not tables are passed over; wrong types throw the value layer's
// error.
//
// The records' tables are children of the Quest table object, which the reader keeps; the
// reader must therefore go before the value layer (lua::CLua) that made them.
#include <memory>
#include <string>
#include <unordered_map>

#include "core/RefPtr.h"
#include "core/Singleton.h"
#include "script/QuestInfo.h"

class CReadQuestInfo : public CSingleton<CReadQuestInfo> {
 public:
  // Runs "quests" and fills the map from Quest (records of an earlier load are dropped).
  void Load();

  std::unordered_map<std::string, std::unique_ptr<ST_QUEST_INFO>> m_Quests;

 private:
  CRefPtr<lua::CLOTable> m_pQuestTable;
};
